#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the built `pallix` as a user does: a child process with its own output, in a chosen
// working folder, with no display, and with the test's temporary HOME.
class PallixCommand
{
public:
    struct Result
    {
        int exitCode = -1;
        juce::String output; // stdout and stderr, interleaved as printed
    };

    // `closedStdout`: standard output is a pipe nobody reads, as after `| head` has quit;
    // only standard error is collected.
    PallixCommand (const juce::File& workingFolder, const std::vector<std::string>& arguments, bool closedStdout = false)
    {
        int fds[2], deadEnd[2];
        if (pipe (fds) != 0 || pipe (deadEnd) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            dup2 (closedStdout ? deadEnd[1] : fds[1], STDOUT_FILENO);
            dup2 (fds[1], STDERR_FILENO);
            close (fds[0]);
            close (fds[1]);
            close (deadEnd[0]);
            close (deadEnd[1]);
            unsetenv ("DISPLAY");
            unsetenv ("WAYLAND_DISPLAY");
            if (chdir (workingFolder.getFullPathName().toRawUTF8()) != 0)
                _exit (127);

            std::vector<char*> argv { const_cast<char*> (PALLIX_CLI) };
            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);
            execv (PALLIX_CLI, argv.data());
            _exit (127);
        }

        close (fds[1]);
        close (deadEnd[0]);
        close (deadEnd[1]);
        outputFd = fds[0];
    }

    ~PallixCommand()
    {
        if (outputFd >= 0)
            finish();
    }

    void interrupt (int signal = SIGINT) const { kill (pid, signal); }

    // Freezes the child where it is, returning once it has stopped; resume() lets it go on.
    bool pause() const
    {
        int status = 0;
        return kill (pid, SIGSTOP) == 0 && waitpid (pid, &status, WUNTRACED) == pid && WIFSTOPPED (status);
    }
    void resume() const { kill (pid, SIGCONT); }

    Result finish()
    {
        Result result;
        char chunk[4096];
        std::string text;
        for (ssize_t n; (n = read (outputFd, chunk, sizeof (chunk))) > 0;)
            text.append (chunk, (size_t) n);
        close (outputFd);
        outputFd = -1;

        int status = 0;
        waitpid (pid, &status, 0);
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        result.output = juce::String::fromUTF8 (text.c_str());
        return result;
    }

    static Result run (const juce::File& workingFolder, const std::vector<std::string>& arguments)
    {
        return PallixCommand (workingFolder, arguments).finish();
    }

private:
    pid_t pid = -1;
    int outputFd = -1;
};
