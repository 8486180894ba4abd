/*
 * Keeps one document's undo and redo history as two lists of groups that stay in step, with one
 * iterator into each. An edit's group index in the undo list matches the same index in the redo
 * list. StartRecord opens a new group, and the DoRecord functions append operations to it. Each
 * operation captures its data when it is made, into that list's cache file or into memory.
 * PerformUndo and PerformRedo replay a group and move both iterators together. The two cache files
 * are temporary files that are created by the constructor and deleted by the destructor.
 */
#include "model/KoUndoManager.h"

#include "base/KoLog.h"
#include "model/Ko_ParSet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Global pointer that Current returns; the destructor resets it when it still names the manager
// being destroyed.
KoUndoManager* KoUndoManager::currentManager = nullptr;

namespace {

// 1 MiB (2^20 bytes) of stdio buffer per cache file.
constexpr size_t kCacheBufferBytes = size_t(1) << 20;

// A new cache file with a unique, unguessable name in the temporary
// directory, created exclusively (mkstemp) so no other user can plant it.
FILE* CreateCacheFile(const char* prefix, std::string& path)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. With TMPDIR unset and prefix "KORVO_Undo_cache", the
    // pattern is "/tmp/KORVO_Undo_cacheXXXXXX", and mkstemp replaces the six X's.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    const int fd = mkstemp(pattern.data());
    // When fdopen fails after mkstemp succeeded, the descriptor is closed and the file unlinked,
    // so no empty file is left behind; `path` stays untouched on every failure.
    FILE* file = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!file) {
        KoLog("fdopen error: %s", std::strerror(errno));
        if (fd >= 0) {
            close(fd);
            unlink(pattern.c_str());
        }
        return nullptr;
    }
    path = pattern;
    // An edit of every partial writes each as one small record, and its undo
    // reads them back: with the default few kilobytes of buffer that was a
    // system call every few partials.
    std::setvbuf(file, nullptr, _IOFBF, kCacheBufferBytes);
    return file;
}

// A cache that was never opened is skipped; an open one is deleted from disk once it is closed.
void CloseCacheFile(KoUndoCacheFile& cache, const std::string& path)
{
    if (!cache.file)
        return;
    std::fclose(cache.file);
    cache.file = nullptr;
    unlink(path.c_str());
}

}

// With kNone both files stay null, so HasCacheFiles is false and StartRecord never opens a group.
KoUndoManager::KoUndoManager(KoDocument* document, KoUndoHistory history) : mDocument(document)
{
    if (history == KoUndoHistory::kKept) {
        mUndoCache.file = CreateCacheFile("KORVO_Undo_cache", mUndoPath);
        mRedoCache.file = CreateCacheFile("KORVO_Redo_cache", mRedoPath);
    }
    // On empty lists end equals begin, so neither undo nor redo is available yet.
    mUndoPos = mUndoList.end();
    mRedoPos = mRedoList.end();
}

KoUndoManager::~KoUndoManager()
{
    if (currentManager == this)
        currentManager = nullptr;
    CloseCacheFile(mUndoCache, mUndoPath);
    CloseCacheFile(mRedoCache, mRedoPath);
}

void KoUndoManager::StartRecord()
{
    // Without its cache files the manager cannot restore data, so it keeps no
    // history at all rather than a history that undoes only selections.
    if (!HasCacheFiles())
        return;
    // A new edit drops every group after the position, in both lists, so the lists stay the same
    // length.
    mUndoList.erase(mUndoPos, mUndoList.end());
    mRedoList.erase(mRedoPos, mRedoList.end());
    mUndoList.emplace_back();
    mRedoList.emplace_back();
    // Both positions sit past the new group, so the next undo steps back onto it.
    mUndoPos = mUndoList.end();
    mRedoPos = mRedoList.end();
    // The new group is not mergeable until a tag is set, so an older tag cannot reopen it.
    mMergeTag.clear();
    mRecording = true;
}

void KoUndoManager::StopRecord()
{
    if (!mRecording)
        return;
    mRecording = false;
    // Only the last undo group is inspected: an empty group, or one holding only selection
    // records, does not call the listener.
    if (!mDataChanged || mUndoList.empty())
        return;
    // A group of selection records only leaves the data as it was saved.
    for (const auto& operation : mUndoList.back()) {
        if (!dynamic_cast<const KoDataSelectOperation*>(operation.get())) {
            mDataChanged();
            return;
        }
    }
}

bool KoUndoManager::ResumeRecord(const std::vector<uint32_t>& tag)
{
    // Every StartRecord clears the tag, and an undo moves the position off the end, so either one
    // blocks a merge.
    if (mRecording || tag.empty() || tag != mMergeTag || mUndoList.empty() || mUndoPos != mUndoList.end())
        return false;
    // The group's redo records are the last ones written to the redo file
    // (it was the last group recorded), so the new ones may go over them.
    Group& redo = mRedoList.back();
    // Example: redo records at offsets 4096 and 8192 with writeOffset 12000 move writeOffset to
    // 4096. Negative offsets (operations kept in memory) are skipped.
    for (const auto& operation : redo) {
        const int64_t offset = operation->FileOffset();
        if (offset >= 0 && offset < mRedoCache.writeOffset)
            mRedoCache.writeOffset = offset;
    }
    redo.clear();
    mRecording = true;
    return true;
}

bool KoUndoManager::UndoAvailable() const
{
    return !mRecording && !mUndoList.empty() && mUndoPos != mUndoList.begin();
}

bool KoUndoManager::RedoAvailable() const
{
    return !mRecording && !mRedoList.empty() && mRedoPos != mRedoList.end();
}

bool KoUndoManager::PerformUndo(Ko_ParSet& set)
{
    if (mRecording) {
        KoLog("Undo: an edit is being recorded");
        return false;
    }
    if (mUndoList.empty()) {
        KoLog("Undo: list is empty");
        return false;
    }
    if (mUndoPos == mUndoList.begin()) {
        KoLog("Undo: location is at beginning");
        return false;
    }
    {
        // The selection is cleared first, so afterwards only what the group's selection records
        // restore is selected.
        smLocker locker(set.accessLock);
        set.SelectNone();
        --mUndoPos;
        --mRedoPos;
        const Group& group = *mUndoPos;
        // Reverse order undoes the latest change first: a group [select, editA, editB] runs editB,
        // editA, then select.
        for (auto operation = group.rbegin(); operation != group.rend(); ++operation)
            (*operation)->Perform(set);
        set.UpdateTimeSet();
    }
    // The listener runs after the lock is released.
    if (mDataChanged)
        mDataChanged();
    return true;
}

bool KoUndoManager::PerformRedo(Ko_ParSet& set)
{
    if (mRecording) {
        KoLog("Redo: an edit is being recorded");
        return false;
    }
    if (mRedoList.empty()) {
        KoLog("Redo: list is empty");
        return false;
    }
    if (mRedoPos == mRedoList.end()) {
        KoLog("Redo: location is at end");
        return false;
    }
    {
        smLocker locker(set.accessLock);
        set.SelectNone();
        // Redo replays in recorded order, before both positions step forward.
        for (const auto& operation : *mRedoPos)
            operation->Perform(set);
        ++mUndoPos;
        ++mRedoPos;
        set.UpdateTimeSet();
    }
    if (mDataChanged)
        mDataChanged();
    return true;
}

void KoUndoManager::Clear()
{
    if (mRecording)
        return;
    // The files are rewound, not truncated: later records overwrite from offset 0, and the old
    // bytes past them are referenced by no group.
    for (KoUndoCacheFile* cache : {&mUndoCache, &mRedoCache}) {
        if (cache->file)
            std::rewind(cache->file);
        cache->writeOffset = 0;
    }
    mUndoList.clear();
    mRedoList.clear();
    mUndoPos = mUndoList.end();
    mRedoPos = mRedoList.end();
    mMergeTag.clear();
}

void KoUndoManager::ForgetRedo()
{
    if (mRecording)
        return;
    // Unlike StartRecord, this adds no group and keeps the merge tag and the cache write offsets.
    mUndoList.erase(mUndoPos, mUndoList.end());
    mRedoList.erase(mRedoPos, mRedoList.end());
    mUndoPos = mUndoList.end();
    mRedoPos = mRedoList.end();
}

FILE* KoUndoManager::GetCacheFile(int list) const
{
    // Any value other than kRedoList selects the undo cache; AppendOp and Cache choose the same
    // way.
    return list == kRedoList ? mRedoCache.file : mUndoCache.file;
}

void KoUndoManager::AppendOp(std::shared_ptr<KoDataOperation> operation, int list)
{
    std::list<Group>& groups = list == kRedoList ? mRedoList : mUndoList;
    // Outside a recorded group the lists may be empty, and the operation is then dropped.
    if (!groups.empty())
        groups.back().push_back(std::move(operation));
}

void KoUndoManager::Record(std::shared_ptr<KoDataOperation> operation, Ko_ParSet& set, int32_t a, int list)
{
    // The operation captures its data before it joins the group. Callers pass -2 for the whole
    // set, -1 for selection-based operations, and otherwise a partial index.
    operation->Record(set, a);
    AppendOp(std::move(operation), list);
}

void KoUndoManager::DoRecordDataSelection(Ko_ParSet& set, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataSelectOperation>(), set, -1, list);
}

void KoUndoManager::DoRecordEditAll(Ko_ParSet& set, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataEditOperation>(Cache(list)), set, -2, list);
}

void KoUndoManager::DoRecordEditSelection(Ko_ParSet& set, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataEditOperation>(Cache(list)), set, -1, list);
}

void KoUndoManager::DoRecordEditPartial(Ko_ParSet& set, int32_t i, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataEditOperation>(Cache(list)), set, i, list);
}

void KoUndoManager::DoRecordInsertPartial(Ko_ParSet& set, int32_t i, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataInsertOperation>(Cache(list)), set, i, list);
}

void KoUndoManager::DoRecordRemovePartial(Ko_ParSet& set, int32_t i, int list)
{
    // Removals are built without a cache file, since they are held in memory.
    if (mRecording)
        Record(std::make_shared<KoDataRemoveOperation>(), set, i, list);
}

// An empty `indices` still appends an operation here, unlike the insertion form.
void KoUndoManager::DoRecordEditPartials(Ko_ParSet& set, const std::vector<int32_t>& indices, int list)
{
    if (!mRecording)
        return;
    // RecordPartials takes the index list, so Record and its single index are bypassed.
    auto operation = std::make_shared<KoDataEditOperation>(Cache(list));
    operation->RecordPartials(set, indices);
    AppendOp(std::move(operation), list);
}

void KoUndoManager::DoRecordInsertPartials(Ko_ParSet& set, const std::vector<int32_t>& indices, int list)
{
    if (!mRecording || indices.empty())
        return;
    auto operation = std::make_shared<KoDataInsertOperation>(Cache(list));
    operation->RecordPartials(set, indices);
    AppendOp(std::move(operation), list);
}

void KoUndoManager::DoRecordRemovePartialsAt(Ko_ParSet& set, const std::vector<int32_t>& indices, int list)
{
    if (mRecording && !indices.empty())
        Record(std::make_shared<KoDataRemoveAtOperation>(indices), set, -1, list);
}

void KoUndoManager::DoRecordInsertSelected(Ko_ParSet& set, int list)
{
    if (mRecording)
        Record(std::make_shared<KoDataInsertOperation>(Cache(list)), set, -1, list);
}

void KoUndoManager::DoRecordRemovePartials(Ko_ParSet& set, int32_t i, int32_t count, int list)
{
    // `count` goes to the operation and `i` is its first partial.
    if (mRecording)
        Record(std::make_shared<KoDataRemoveOperation>(count), set, i, list);
}
