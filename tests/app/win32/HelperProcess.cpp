/*
 * Windows counterpart of the helper-process code. It finds helpers as .exe files beside the test
 * binary and starts recovery_holder with CreateProcessW, keeping the process handle. kill
 * terminates the process, waits for it and closes the handle; the destructor calls kill too.
 * ScopedEnvironment saves a variable's old value through the wide-character environment calls, and
 * when destroyed restores it or removes the variable.
 */
#include "tests/app/HelperProcess.h"

#include <windows.h>

#include <filesystem>

#include "tests/TempDir.h"

namespace bestitem::testing {
namespace {

std::wstring wide(const std::string& utf8) {
    return pathOf(utf8).wstring();
}

}  // namespace

std::string helperPath(const std::string& name) {
    wchar_t own[MAX_PATH];
    // A null module gives the running test binary's path, and the returned length bounds the
    // characters copied.
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    return TempDir::utf8(std::filesystem::path(std::wstring(own, length)).parent_path() /
                         (name + ".exe"));
}

struct HolderProcess::Running {
    HANDLE process = nullptr;
};

HolderProcess::HolderProcess(const std::string& folder, const std::string& readyFile)
    : running_(std::make_unique<Running>()) {
    const std::string holder = helperPath("recovery_holder");
    // Each path is quoted so that spaces inside it stay within one argument. The command sits in a
    // mutable string because CreateProcessW may write into that buffer.
    std::wstring command =
        L"\"" + wide(holder) + L"\" \"" + wide(folder) + L"\" \"" + wide(readyFile) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        // Only the process handle is kept. If creation fails, the handle stays null and started()
        // reports false.
        CloseHandle(process.hThread);
        running_->process = process.hProcess;
    }
}

HolderProcess::~HolderProcess() {
    kill();
}

bool HolderProcess::started() const {
    return running_->process != nullptr;
}

void HolderProcess::kill() {
    if (running_->process != nullptr) {
        TerminateProcess(running_->process, 9);
        WaitForSingleObject(running_->process, INFINITE);
        CloseHandle(running_->process);
        running_->process = nullptr;
    }
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : name_(name) {
    wchar_t old[4096];
    const DWORD length = GetEnvironmentVariableW(wide(name_).c_str(), old, 4096);
    // A length of 0, or of 4096 and more, leaves old_ empty, so the destructor then removes the
    // variable.
    if (length > 0 && length < 4096) {
        old_ = TempDir::utf8(std::filesystem::path(std::wstring(old, length)));
    }
    set(value);
}

ScopedEnvironment::~ScopedEnvironment() {
    set(old_);
}

void ScopedEnvironment::set(const std::optional<std::string>& value) {
    const std::wstring text = value ? wide(*value) : std::wstring();
    // A null value pointer deletes the variable; otherwise the converted text is set.
    SetEnvironmentVariableW(wide(name_).c_str(), value ? text.c_str() : nullptr);
}

}  // namespace bestitem::testing
