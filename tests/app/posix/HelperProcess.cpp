/*
 * Starts the recovery_holder helper as a forked child and sets environment variables for the
 * length of a scope. HolderProcess keeps the child's pid in its Running struct. kill sends SIGKILL
 * and waits for the child, and the destructor calls kill, so the child does not outlive the
 * object. ScopedEnvironment saves the variable's value before setting a new one, and when
 * destroyed puts the old value back or removes the variable.
 */
#include "tests/app/HelperProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/TempDir.h"

namespace bestitem::testing {

std::string helperPath(const std::string& name) {
    // /proc/self/exe links to the running test binary, so helpers are looked up in its folder.
    return TempDir::utf8(std::filesystem::read_symlink("/proc/self/exe").parent_path() / name);
}

struct HolderProcess::Running {
    pid_t pid = -1;
};

HolderProcess::HolderProcess(const std::string& folder, const std::string& readyFile)
    : running_(std::make_unique<Running>()) {
    const std::string holder = helperPath("recovery_holder");
    running_->pid = ::fork();
    // Only the child sees pid 0. If execl returns, _exit ends the copied test process without
    // running its exit handlers. A failed fork leaves -1, so started() is false.
    if (running_->pid == 0) {
        ::execl(holder.c_str(), holder.c_str(), folder.c_str(), readyFile.c_str(), nullptr);
        ::_exit(127);
    }
}

HolderProcess::~HolderProcess() {
    kill();
}

bool HolderProcess::started() const {
    return running_->pid > 0;
}

void HolderProcess::kill() {
    if (running_->pid > 0) {
        ::kill(running_->pid, SIGKILL);
        int status = 0;
        ::waitpid(running_->pid, &status, 0);
        // Resetting the pid makes a second kill, such as the destructor's, do nothing.
        running_->pid = -1;
    }
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    set(value);
}

ScopedEnvironment::~ScopedEnvironment() {
    set(old_);
}

void ScopedEnvironment::set(const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace bestitem::testing
