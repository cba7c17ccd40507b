// The signal watcher that turns Ctrl+C, SIGTERM and a hang-up into a transfer's cancel. Each case
// runs in a child process of its own: a signal the watcher does not take ends that child, not the
// test run.
#include "InterruptWatcher.h"
#include "NamedCase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

struct SignalCase
{
    const char *name;
    int signal;
};

class WatchedSignal : public ::testing::TestWithParam<SignalCase>
{
};

// Exit codes of the child, so that a failure says what went wrong.
constexpr int kCalledOnce = 0;
constexpr int kNotCalledOnce = 2;

// A terminal that closes sends SIGHUP twice (the kernel, then the shell to its jobs); a user
// presses Ctrl+C again when the first seems slow. The second signal must not end the program in
// the middle of the cancel the first one started.
TEST_P(WatchedSignal, aSecondSignalDoesNotEndTheProgramAndTheCancelRunsOnce)
{
    const int signal = GetParam().signal;
    EXPECT_EXIT(
        {
            int calls = 0;
            InterruptWatcher watcher([&calls] { ++calls; });
            std::raise(signal);
            std::raise(signal);
            QCoreApplication::processEvents();
            std::exit(calls == 1 && watcher.interrupted() ? kCalledOnce : kNotCalledOnce);
        },
        ::testing::ExitedWithCode(kCalledOnce), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, WatchedSignal,
                         ::testing::Values(SignalCase{"interrupt", SIGINT}, SignalCase{"terminate", SIGTERM},
                                           SignalCase{"hangUp", SIGHUP}),
                         named::CaseName());

TEST(InterruptWatcher, aTransferSurvivesABrokenPipeAndTheDefaultComesBackAfterIt)
{
    EXPECT_EXIT(
        {
            {
                InterruptWatcher watcher({}, InterruptWatcher::BrokenPipe::Ignored);
                std::raise(SIGPIPE);
            }
            struct sigaction after
            {
            };
            ::sigaction(SIGPIPE, nullptr, &after);
            std::exit(after.sa_handler == SIG_DFL ? kCalledOnce : kNotCalledOnce);
        },
        ::testing::ExitedWithCode(kCalledOnce), "");
}

} // namespace
