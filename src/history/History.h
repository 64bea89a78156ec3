#pragma once
// The edit history of the open world: Undo and Redo over every change that reaches a map
// layer file or a link file. Both files only append, except where a store rewrites bytes
// in place (index entries, the layer header, records that kept their size, link pointers);
// a step holds just those rewritten bytes, before and after, never whole objects.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/ChangeRecorder.h"

namespace tsy {

// What Undo or Redo did.
struct THistoryResult {
    bool Done = false;
    std::string Refusal;            // why nothing was written; empty when there was nothing to do
    std::vector<std::string> Files; // the files written
};

// A change of the history that is not a file write (the fog the players see): it has
// happened when it is recorded, and takes itself back and does itself again.
class THistoryAction {
  public:
    virtual ~THistoryAction() = default;
    virtual void Apply(bool undo) = 0;
};

class THistory : public TChangeRecorder {
  public:
    static constexpr size_t DefaultDepth = 1000;
    explicit THistory(size_t depth = DefaultDepth);

    // Bracket one user command. Brackets nest: the outermost one names the step and ends it.
    // A step that changed nothing is not kept; a new step drops the steps that were undone.
    void BeginStep(const std::string& name);
    void EndStep();
    bool InStep() const { return OpenDepth > 0; }

    bool CanUndo() const { return Done > 0; }
    bool CanRedo() const { return Done < Steps.size(); }
    // The names of the steps Undo and Redo would take back ("" when none).
    std::string UndoName() const;
    std::string RedoName() const;

    // Refused, with nothing written, when a file of the step was changed by another program
    // since this history last wrote it; that file's history is then dropped.
    THistoryResult Undo();
    THistoryResult Redo();

    void Clear();
    // Drops every step that wrote file, and with them every step over a file they wrote, so
    // that what is left can still be taken back in order.
    void ForgetFile(const std::string& file);
    // The layer file and its link file.
    void ForgetLayer(const std::string& layerFile);
    // Whether a step wrote the layer file or its link file.
    bool HasStepsOf(const std::string& layerFile) const;

    size_t StepCount() const { return Steps.size(); }
    // How many of them are in the files (and can be undone).
    size_t UndoCount() const { return Done; }
    // Memory the steps hold, in bytes.
    size_t HeldBytes() const;

    // A write outside a step cannot be taken back: the history of that file is dropped.
    void Rewritten(const std::string& file, int64_t pos, const uint8_t* before, const uint8_t* after,
                   size_t n) override;
    // A change already made, part of the open step; outside a step it is not kept.
    void Record(std::shared_ptr<THistoryAction> action);

  private:
    struct Stamp {
        int64_t Size = -1;
        int64_t Time = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct TrackedFile {
        std::string Path;
        Stamp Known; // as this history last left it
    };
    // Bytes [Pos, Pos + Len) of a file: Bytes holds them before, then after.
    struct Patch {
        uint32_t File = 0;
        uint32_t Len = 0;
        int64_t Pos = 0;
        std::vector<uint8_t> Bytes;
    };
    struct Step {
        std::string Name;
        std::vector<Patch> Patches;
        std::vector<std::shared_ptr<THistoryAction>> Actions; // after the patches when done
        std::vector<uint32_t> Files; // sorted, each once
    };

    uint32_t FileIndex(const std::string& file);
    static Stamp StampOf(const std::string& path);
    // Adds file to files; false when it was there.
    static bool Touch(std::vector<uint32_t>& files, uint32_t file);
    void AddPatches(uint32_t file, int64_t pos, const uint8_t* before, const uint8_t* after, size_t n);
    void RefreshStamps(const std::vector<uint32_t>& files);
    // Writes the step's bytes back (before, in reverse order) or again (after, in order).
    void Apply(const Step& step, bool undo);
    THistoryResult TakeBack(const Step& step, bool undo, const char* verb);
    void Forget(std::vector<uint32_t> files);

    size_t Depth;
    std::deque<Step> Steps;
    size_t Done = 0; // Steps[0..Done) are in the files
    int OpenDepth = 0;
    Step Open;
    std::vector<TrackedFile> Files;
    std::map<std::string, uint32_t> FileNumbers;
};

// Brackets one user command on history, which may be null (no history kept).
class THistoryStep {
  public:
    THistoryStep(THistory* history, const std::string& name);
    ~THistoryStep();
    THistoryStep(const THistoryStep&) = delete;
    THistoryStep& operator=(const THistoryStep&) = delete;

  private:
    THistory* History;
};

} // namespace tsy
