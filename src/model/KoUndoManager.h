#pragma once

#include "model/KoDataOperation.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class KoDocument;
class Ko_ParSet;

// Whether a manager keeps a history. A script's edits (korvo-cli edit) run
// the same commands as a document's, through a manager that keeps none:
// nothing is recorded and no cache file is made.
enum class KoUndoHistory { kKept, kNone };

// The edit history of one document. An edit is one group in each of two
// parallel lists: the undo group restores the state before the edit, the redo
// group re-creates the state after it. Partial data lives on disk, as
// flattened records in two temporary cache files (one per list); selections
// and removals live in memory.
//
// An edit records like this: StartRecord; the state before into list 0
// (selection, then data); the change, recording what it adds or removes;
// the state after into list 1 (data, then selection); StopRecord.
//
// Undo and redo are refused while a group is being recorded, and each runs
// its whole group under the set's access lock, so the audio thread never
// renders a half-restored set.
//
// Main thread only.
class KoUndoManager {
public:
    enum List { kUndoList = 0, kRedoList = 1 };
    using Group = std::vector<std::shared_ptr<KoDataOperation>>;

    // document is an opaque back-reference for the document layer.
    explicit KoUndoManager(KoDocument* document, KoUndoHistory history = KoUndoHistory::kKept);
    ~KoUndoManager();

    KoUndoManager(const KoUndoManager&) = delete;
    KoUndoManager& operator=(const KoUndoManager&) = delete;

    static void SetCurrentManager(KoUndoManager* manager) { currentManager = manager; }
    static KoUndoManager* Current() { return currentManager; }

    // Makes a manager current for its scope (one command of its document,
    // whatever window has the focus) and restores the previous one after.
    class CurrentScope {
    public:
        explicit CurrentScope(KoUndoManager* manager) : mPrevious(currentManager) { currentManager = manager; }
        ~CurrentScope() { currentManager = mPrevious; }
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        KoUndoManager* mPrevious;
    };

    KoDocument* Document() const { return mDocument; }
    // Both cache files exist; without them nothing is ever recorded.
    bool HasCacheFiles() const { return mUndoCache.file && mRedoCache.file; }
    bool IsRecording() const { return mRecording; }

    void StartRecord();
    // Closes the group; one that changed partials (not only the selection)
    // tells the data-change listener.
    void StopRecord();
    // Called after every closed group that changed partials and after every
    // undo and redo: every edit of the data passes here, whatever command,
    // key or drag made it, so the document marks itself changed in one place.
    void SetDataChangeListener(std::function<void()> listener) { mDataChanged = std::move(listener); }
    // False while a group is being recorded.
    bool UndoAvailable() const;
    bool RedoAvailable() const;
    bool PerformUndo(Ko_ParSet& set);
    bool PerformRedo(Ko_ParSet& set);
    // Forgets the whole history; ignored while recording.
    void Clear();
    // Forgets the groups after the current position (what Redo would redo):
    // an edit taken back by its own undo group leaves no trace in the history.
    void ForgetRedo();

    FILE* GetCacheFile(int list) const;
    const std::string& CachePath(int list) const { return list == kRedoList ? mRedoPath : mUndoPath; }
    // Appends to the last group of the list; nothing if the list is empty.
    void AppendOp(std::shared_ptr<KoDataOperation> operation, int list);

    // Each records one operation into the list's last group, capturing the
    // data now; no-ops unless recording.
    void DoRecordDataSelection(Ko_ParSet& set, int list);
    void DoRecordEditAll(Ko_ParSet& set, int list);
    void DoRecordEditSelection(Ko_ParSet& set, int list);
    void DoRecordEditPartial(Ko_ParSet& set, int32_t i, int list);
    void DoRecordInsertPartial(Ko_ParSet& set, int32_t i, int list);
    void DoRecordRemovePartial(Ko_ParSet& set, int32_t i, int list);
    // The same for several partials in one operation: the edit of the
    // partials at `indices`, the insertion of every partial that has a
    // selection (each at its index), the removal of `count` partials from i.
    void DoRecordEditPartials(Ko_ParSet& set, const std::vector<int32_t>& indices, int list);
    void DoRecordInsertSelected(Ko_ParSet& set, int list);
    void DoRecordRemovePartials(Ko_ParSet& set, int32_t i, int32_t count, int list);
    // The insertion of the partials at strictly ascending `indices`, each put
    // back at its index, and the removal of the partials at them; each one
    // operation performed in one pass, nothing recorded for no indices.
    void DoRecordInsertPartials(Ko_ParSet& set, const std::vector<int32_t>& indices, int list);
    void DoRecordRemovePartialsAt(Ko_ParSet& set, const std::vector<int32_t>& indices, int list);

    // Successive steps of one gesture (a key pressed again and again) may
    // share one group. SetMergeTag names the gesture of the last group;
    // ResumeRecord(tag) reopens that group when the tag is equal and nothing
    // was recorded or undone since: the group keeps its undo operations (the
    // state before the first step), forgets its redo operations and records
    // again from there (the caller records the state after, then
    // StopRecord). False, and nothing changes, otherwise.
    void SetMergeTag(std::vector<uint32_t> tag) { mMergeTag = std::move(tag); }
    bool ResumeRecord(const std::vector<uint32_t>& tag);

    size_t GroupCount() const { return mUndoList.size(); }

private:
    KoUndoCacheFile& Cache(int list) { return list == kRedoList ? mRedoCache : mUndoCache; }
    void Record(std::shared_ptr<KoDataOperation> operation, Ko_ParSet& set, int32_t a, int list);

    static KoUndoManager* currentManager;

    KoUndoCacheFile mUndoCache;
    KoUndoCacheFile mRedoCache;
    std::string mUndoPath;
    std::string mRedoPath;
    bool mRecording = false;
    KoDocument* mDocument;
    std::list<Group> mUndoList;
    std::list<Group> mRedoList;
    std::list<Group>::iterator mUndoPos;
    std::list<Group>::iterator mRedoPos;
    std::vector<uint32_t> mMergeTag;  // of the last group; empty: not mergeable
    std::function<void()> mDataChanged;
};
