#pragma once
// Runs a store operation with its 1st, 2nd, 3rd ... read or write failing until a run meets no
// failure, so that every transfer of the operation has been seen to fail once; or with the
// program killed before its 1st, 2nd, 3rd ... write, as a kill or a crash would stop it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy::test {

enum class Transfer { Read, Write };

// How one run with an injected failure ended.
struct FaultRun {
    int Nth = 0;
    bool Threw = false;
    // What the user is told: the store's own message before EAbort, else the error's text.
    std::string Shown;
};

// Descriptors this process has open.
inline int OpenFileCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

inline void FailNth(Transfer kind, int n) {
    if (kind == Transfer::Read)
        FileStream::FailNthRead(n);
    else
        FileStream::FailNthWrite(n);
}

// Runs op with the n-th transfer of kind failing, for n = 1, 2, ... until a run does not meet
// the failure, and returns how many runs met it. Every run must leave as many files open as
// it found, and one that throws must show a message; check is called after each run that met
// the failure, with the failure turned off.
inline int ForEachFailure(Transfer kind, ScriptedDialogs& dialogs, const std::function<void()>& op,
                          const std::function<void(const FaultRun&)>& check, int limit = 20000) {
    TempDir scratch;
    {
        FileStream seed(scratch.File("probe"), FileStream::Mode::Create);
        seed.Write("x", 1);
    }
    for (int n = 1; n <= limit; ++n) {
        const int openBefore = OpenFileCount();
        const size_t shownBefore = dialogs.Messages.size();
        FaultRun run;
        run.Nth = n;
        FailNth(kind, n);
        try {
            op();
        } catch (const EAbort&) {
            run.Threw = true;
            EXPECT_GT(dialogs.Messages.size(), shownBefore) << "abandoned without a message, n = " << n;
            if (dialogs.Messages.size() > shownBefore) run.Shown = dialogs.Messages.back().Text;
        } catch (const EError& e) {
            run.Threw = true;
            run.Shown = e.what();
        } catch (const std::exception& e) {
            run.Threw = true;
            ADD_FAILURE() << "not one of the program's errors at n = " << n << ": " << e.what();
        }
        // The countdown has no getter: up to n transfers on a scratch file tell whether the
        // failure is still to come (one of them fails) or was met.
        const bool pending = [&] {
            if (kind == Transfer::Read) {
                FileStream probe(scratch.File("probe"), FileStream::Mode::Read);
                char byte = 0;
                for (int i = 0; i < n; ++i)
                    if (probe.Seek(0), probe.ReadSome(&byte, 1) == 0) return true;
                return false;
            }
            FileStream probe(scratch.File("probe"), FileStream::Mode::ReadWrite);
            for (int i = 0; i < n; ++i) {
                try {
                    probe.Seek(0);
                    probe.Write("x", 1);
                } catch (const EStreamError&) {
                    return true;
                }
            }
            return false;
        }();
        FailNth(kind, 0);
        EXPECT_EQ(OpenFileCount(), openBefore) << "files left open, n = " << n;
        if (pending) {
            EXPECT_FALSE(run.Threw) << "failed without the injected failure, n = " << n << ": " << run.Shown;
            return n - 1;
        }
        if (run.Threw) {
            EXPECT_FALSE(run.Shown.empty()) << "n = " << n;
        }
        check(run);
        if (::testing::Test::HasFatalFailure()) return n;
    }
    ADD_FAILURE() << "still meeting the failure after " << limit << " runs";
    return limit;
}

// Runs op with the program killed before its k-th write, for k = 1, 2, ... until a run is not
// killed, and returns how many runs were. Whatever the store does after the kill (its handlers,
// destructors) reaches the disk no more; check(k) is called after each killed run, with the
// injection off, and must find every file whole. The run that is not killed must succeed.
inline int ForEachKill(const std::function<void()>& op, const std::function<void(int)>& check, int limit = 20000) {
    for (int k = 1; k <= limit; ++k) {
        FileStream::KillAtNthWrite(k);
        std::string failure;
        try {
            op();
        } catch (const SimulatedKill&) {
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const bool killed = FileStream::Killed();
        FileStream::KillAtNthWrite(0);
        if (!killed) {
            EXPECT_EQ(failure, "") << "failed without a kill, k = " << k;
            return k - 1;
        }
        const int partsBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        check(k);
        // One torn run is enough to show; the rest would repeat it.
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != partsBefore)
            return k;
    }
    ADD_FAILURE() << "still killed after " << limit << " runs";
    return limit;
}

} // namespace tsy::test
