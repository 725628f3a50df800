#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A program the test starts, with stdout and stderr in a file; one still running when this goes
// away is killed. It inherits the test's environment, so the rig's runtime folder.
class Program
{
public:
    Program (const std::vector<std::string>& arguments, const juce::File& outputFile) : output (outputFile)
    {
        pid = fork();
        if (pid == 0)
        {
            const auto fd = ::open (outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2 (fd, STDOUT_FILENO);
            dup2 (fd, STDERR_FILENO);
            std::vector<char*> argv;
            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);
            execvp (argv[0], argv.data());
            _exit (127);
        }
    }

    ~Program()
    {
        if (! exitCode && pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    void signal (int number) const
    {
        if (! exitCode && pid > 0)
            kill (pid, number);
    }

    // The exit code, 128 + the signal when a signal ended it; nothing when still running.
    std::optional<int> waitForExit (double seconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (! exitCode && pid > 0)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            else if (juce::Time::getMillisecondCounterHiRes() > deadline)
                break;
            else
                juce::Thread::sleep (10);
        }
        return exitCode;
    }

    juce::String text() const { return output.loadFileAsString(); }

    // Polls the output for `wanted`, the number of times asked.
    bool waitForText (const juce::String& wanted, double seconds, int times = 1)
    {
        return waitUntil (seconds, [&] { return countOf (text(), wanted) >= times; });
    }

    static int countOf (const juce::String& text, const juce::String& wanted)
    {
        auto count = 0;
        for (auto at = text.indexOf (wanted); at >= 0; at = text.indexOf (at + 1, wanted))
            ++count;
        return count;
    }

    template <typename Condition>
    static bool waitUntil (double seconds, Condition&& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    pid_t getPid() const noexcept { return pid; }

private:
    juce::File output;
    pid_t pid = -1;
    std::optional<int> exitCode;
};
