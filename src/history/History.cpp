/*
 * Keeps a bounded list of steps, each holding the bytes one command rewrote in place and its
 * recorded actions; Done is the border between applied and undone steps. Rewritten and Record fill
 * the open step between BeginStep and EndStep, which puts it on the list. Files are referred to by
 * their number in Files, where a stamp of size and time tells how the last step left them. Undo
 * and Redo compare these stamps before they write, and Forget drops the steps that can no longer
 * be taken back.
 */
#include "history/History.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "links/LinkDatabase.h"
#include "platform/FileStream.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {
// Changed runs closer than this are kept as one patch: a patch's own cost is more than the gap.
constexpr size_t kJoinGap = 16;

// Gives different spellings of a path one key in FileNumbers. The work is lexical, so the file
// need not exist; if no absolute path can be had, the given one is normalised as it is.
std::string NormalPath(const std::string& file) {
    std::error_code ec;
    const fs::path p = fs::absolute(file, ec);
    return (ec ? fs::path(file) : p).lexically_normal().string();
}
} // namespace

THistory::THistory(size_t depth) : Depth(std::max<size_t>(depth, 1)) {}

void THistory::BeginStep(const std::string& name) {
    if (OpenDepth++ == 0) Open = Step{name, {}, {}, {}};
}

void THistory::EndStep() {
    // An EndStep without a BeginStep is ignored, and an inner one just lowers the depth.
    if (OpenDepth == 0 || --OpenDepth > 0) return;
    Step step = std::move(Open);
    Open = Step{};
    // Done even if the step is then discarded: a rewrite with equal bytes leaves no patch but can
    // still change the file's time, which would later look like another program's change.
    RefreshStamps(step.Files);
    if (step.Patches.empty() && step.Actions.empty()) return;
    // Cuts off the undone steps, whose bytes no longer fit the files once this step has written. A
    // discarded step returns above and leaves Redo intact.
    Steps.resize(Done);
    Steps.push_back(std::move(step));
    if (Steps.size() > Depth) Steps.pop_front();
    Done = Steps.size();
}

std::string THistory::UndoName() const {
    return CanUndo() ? Steps[Done - 1].Name : std::string();
}

std::string THistory::RedoName() const {
    return CanRedo() ? Steps[Done].Name : std::string();
}

THistoryResult THistory::Undo() {
    if (!CanUndo() || InStep()) return {};
    THistoryResult r = TakeBack(Steps[Done - 1], true, "undo");
    // Done moves on success alone; after a refusal Forget has already recounted it.
    if (r.Done) --Done;
    return r;
}

THistoryResult THistory::Redo() {
    if (!CanRedo() || InStep()) return {};
    THistoryResult r = TakeBack(Steps[Done], false, "redo");
    if (r.Done) ++Done;
    return r;
}

THistoryResult THistory::TakeBack(const Step& step, bool undo, const char* verb) {
    THistoryResult r;
    std::vector<uint32_t> stale;
    for (uint32_t f : step.Files)
        if (StampOf(Files[f].Path) != Files[f].Known) stale.push_back(f);
    if (!stale.empty()) {
        r.Refusal = std::string("Cannot ") + verb + " " + step.Name + ": " +
                    fs::path(Files[stale.front()].Path).filename().string() +
                    " was changed by another program. Its undo history has been cleared.";
        // step refers into Steps, which Forget rebuilds, so it must not be used after this call;
        // the message is built before it.
        Forget(stale);
        return r;
    }
    const std::vector<uint32_t> files = step.Files;
    try {
        Apply(step, undo);
    } catch (...) {
        // Part of the step may be written: none of these files can be taken back reliably.
        Forget(files);
        throw;
    }
    RefreshStamps(files);
    r.Done = true;
    for (uint32_t f : files)
        r.Files.push_back(Files[f].Path);
    return r;
}

// Opens each file once, at its first patch. The streams are destroyed on return, before TakeBack
// takes the new stamps.
void THistory::Apply(const Step& step, bool undo) {
    std::map<uint32_t, std::unique_ptr<FileStream>> streams;
    auto write = [&](const Patch& p) {
        auto& s = streams[p.File];
        if (!s) s = std::make_unique<FileStream>(Files[p.File].Path, FileStream::Mode::ReadWrite);
        s->Seek(p.Pos);
        // Bytes holds the old bytes at 0 and the new ones at Len, so redo starts Len further on.
        s->Write(p.Bytes.data() + (undo ? 0 : p.Len), p.Len);
    };
    if (undo) {
        for (auto a = step.Actions.rbegin(); a != step.Actions.rend(); ++a)
            (*a)->Apply(true);
        // Reverse order matters where patches overlap: for a byte that went 1, 2, 3, undo writes 2
        // and then 1, while forward order would end on 2.
        std::for_each(step.Patches.rbegin(), step.Patches.rend(), write);
    } else {
        std::for_each(step.Patches.begin(), step.Patches.end(), write);
        for (const auto& a : step.Actions)
            a->Apply(false);
    }
}

void THistory::Clear() {
    // An open step stays open under its name, but loses its contents, since their file numbers
    // mean nothing once Files is emptied.
    Open = Step{Open.Name, {}, {}, {}};
    Steps.clear();
    Done = 0;
    Files.clear();
    FileNumbers.clear();
}

void THistory::ForgetFile(const std::string& file) {
    const auto it = FileNumbers.find(NormalPath(file));
    if (it != FileNumbers.end()) Forget({it->second});
}

void THistory::ForgetLayer(const std::string& layerFile) {
    ForgetFile(layerFile);
    ForgetFile(LinkFileName(layerFile));
}

// Undone steps count too, as Redo could still write the file.
bool THistory::HasStepsOf(const std::string& layerFile) const {
    for (const std::string& file : {layerFile, LinkFileName(layerFile)}) {
        const auto it = FileNumbers.find(NormalPath(file));
        if (it == FileNumbers.end()) continue;
        for (const Step& s : Steps)
            if (std::binary_search(s.Files.begin(), s.Files.end(), it->second)) return true;
    }
    return false;
}

// Works on its own sorted copy of the list, which grows until no remaining step shares a file with
// it. With steps over {1}, {1,2}, {2,3} and {4}, forgetting 1 pulls in 2, then 3, and just the
// step over {4} stays. Entries in Files are kept, so the numbers in other steps stay valid.
void THistory::Forget(std::vector<uint32_t> files) {
    std::sort(files.begin(), files.end());
    auto touches = [&](const Step& s) {
        return std::any_of(s.Files.begin(), s.Files.end(),
                           [&](uint32_t f) { return std::binary_search(files.begin(), files.end(), f); });
    };
    // A step over a forgotten file takes the other files it wrote with it.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Step& s : Steps) {
            if (!touches(s)) continue;
            for (uint32_t f : s.Files)
                if (!std::binary_search(files.begin(), files.end(), f)) {
                    files.insert(std::upper_bound(files.begin(), files.end(), f), f);
                    grew = true;
                }
        }
    }
    std::deque<Step> kept;
    size_t done = 0;
    for (size_t i = 0; i < Steps.size(); ++i) {
        if (touches(Steps[i])) continue;
        // Counts the kept steps that were applied: with Done at 3, losing the first step alone
        // gives 2.
        if (i < Done) ++done;
        kept.push_back(std::move(Steps[i]));
    }
    Steps = std::move(kept);
    Done = done;
}

// Counts capacities, not sizes, since that is what the vectors occupy. The action objects
// themselves are not included, just the pointers to them.
size_t THistory::HeldBytes() const {
    size_t bytes = sizeof(*this);
    for (const Step& s : Steps) {
        bytes += sizeof(Step) + s.Name.capacity() + s.Files.capacity() * sizeof(uint32_t) +
                 s.Patches.capacity() * sizeof(Patch) + s.Actions.capacity() * sizeof(THistoryAction*);
        for (const Patch& p : s.Patches)
            bytes += p.Bytes.capacity();
    }
    for (const TrackedFile& f : Files)
        bytes += sizeof(TrackedFile) + f.Path.capacity();
    return bytes;
}

void THistory::Rewritten(const std::string& file, int64_t pos, const uint8_t* before, const uint8_t* after,
                         size_t n) {
    if (!InStep()) {
        const auto it = FileNumbers.find(NormalPath(file));
        if (it != FileNumbers.end()) Forget({it->second});
        return;
    }
    const uint32_t f = FileIndex(file);
    // Checked at the step's first rewrite of the file, as later ones would meet the step's own
    // changes. A Known.Size of -1 means there is no earlier stamp to compare with.
    if (Touch(Open.Files, f) && Files[f].Known.Size >= 0 && StampOf(Files[f].Path) != Files[f].Known) {
        // Another program changed the file since the last step: the steps before cannot be
        // taken back over its change, and this one must not make the change look like ours.
        Forget({f});
    }
    AddPatches(f, pos, before, after, n);
}

void THistory::Record(std::shared_ptr<THistoryAction> action) {
    if (InStep() && action) Open.Actions.push_back(std::move(action));
}

// Cuts the range into runs of changed bytes and stores each as a patch; equal buffers give none.
void THistory::AddPatches(uint32_t file, int64_t pos, const uint8_t* before, const uint8_t* after, size_t n) {
    size_t i = 0;
    while (i < n) {
        while (i < n && before[i] == after[i])
            ++i;
        if (i == n) break;
        size_t end = i + 1, same = 0;
        // Goes on past equal bytes until kJoinGap of them follow each other. Changes at offsets 0
        // and 10 make one patch with Len 11 and 22 stored bytes; 16 equal bytes between two
        // changes would split them. end stays just past the last change, so the equal tail is left
        // out.
        for (size_t j = end; j < n && same < kJoinGap; ++j) {
            if (before[j] != after[j]) {
                end = j + 1;
                same = 0;
            } else {
                ++same;
            }
        }
        Patch p;
        p.File = file;
        p.Pos = pos + static_cast<int64_t>(i);
        p.Len = static_cast<uint32_t>(end - i);
        p.Bytes.reserve(2 * p.Len);
        p.Bytes.insert(p.Bytes.end(), before + i, before + end);
        p.Bytes.insert(p.Bytes.end(), after + i, after + end);
        Open.Patches.push_back(std::move(p));
        i = end;
    }
}

uint32_t THistory::FileIndex(const std::string& file) {
    const std::string path = NormalPath(file);
    // The next free index is used just when the path is new; a known path keeps its number.
    const auto [it, added] = FileNumbers.emplace(path, static_cast<uint32_t>(Files.size()));
    if (added) Files.push_back({path, {}});
    return it->second;
}

// Inserts in sorted position, which the binary searches in HasStepsOf and Forget rely on.
bool THistory::Touch(std::vector<uint32_t>& files, uint32_t file) {
    const auto at = std::lower_bound(files.begin(), files.end(), file);
    if (at != files.end() && *at == file) return false;
    files.insert(at, file);
    return true;
}

void THistory::RefreshStamps(const std::vector<uint32_t>& files) {
    for (uint32_t f : files)
        Files[f].Known = StampOf(Files[f].Path);
}

// A file that is missing or cannot be queried gives the default stamp with Size -1, which differs
// from that of any existing file.
THistory::Stamp THistory::StampOf(const std::string& path) {
    std::error_code ec;
    Stamp s;
    const auto size = fs::file_size(path, ec);
    if (ec) return s;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return s;
    s.Size = static_cast<int64_t>(size);
    s.Time = static_cast<int64_t>(time.time_since_epoch().count());
    return s;
}

THistoryStep::THistoryStep(THistory* history, const std::string& name) : History(history) {
    if (History) History->BeginStep(name);
}

// Also runs when an exception leaves the command, so what was recorded until then still becomes a
// step that can be undone.
THistoryStep::~THistoryStep() {
    if (History) History->EndStep();
}

} // namespace tsy
