#pragma once

// Test helpers that reach the operating system: another running program and
// the process environment. One file per platform behind this header.

#include <memory>
#include <optional>
#include <string>

namespace bestitem::testing {

// The path of a test helper built beside this test program.
std::string helperPath(const std::string& name);

// Another running program that keeps a recovery copy: started, then killed.
class HolderProcess {
public:
    HolderProcess(const std::string& folder, const std::string& readyFile);
    ~HolderProcess();
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool started() const;
    void kill();

private:
    struct Running;
    std::unique_ptr<Running> running_;
};

// Sets or removes an environment variable for the object's life (on Windows the
// system's own environment, which the program reads, not the C library's copy).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const std::optional<std::string>& value);

    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace bestitem::testing
