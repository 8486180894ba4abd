#pragma once

#include "model/KoDataOperation.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class KoDocument;
class Ko_ParSet;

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
// Main thread only.
class KoUndoManager {
public:
    enum List { kUndoList = 0, kRedoList = 1 };
    using Group = std::vector<std::shared_ptr<KoDataOperation>>;

    // document is an opaque back-reference for the document layer.
    explicit KoUndoManager(KoDocument* document);
    ~KoUndoManager();

    KoUndoManager(const KoUndoManager&) = delete;
    KoUndoManager& operator=(const KoUndoManager&) = delete;

    static void SetCurrentManager(KoUndoManager* manager) { currentManager = manager; }
    static KoUndoManager* Current() { return currentManager; }

    KoDocument* Document() const { return mDocument; }
    // Both cache files exist; without them nothing is ever recorded.
    bool HasCacheFiles() const { return mUndoCache.file && mRedoCache.file; }
    bool IsRecording() const { return mRecording; }

    void StartRecord();
    void StopRecord() { mRecording = false; }
    bool UndoAvailable() const;
    bool RedoAvailable() const;
    bool PerformUndo(Ko_ParSet& set);
    bool PerformRedo(Ko_ParSet& set);
    // Forgets the whole history; ignored while recording.
    void Clear();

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
};
