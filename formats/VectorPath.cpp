/*
 * Picks which vector path the byte scans run: the widest the processor has, or a narrower one
 * named by BESTITEM_SIMD. Processor detection, the environment read and the choice are each made
 * once per process through function-local statics, so every later call returns the same answer.
 * The paths are ordered narrowest to widest, so a comparison of enum values ranks them and
 * availableVectorPaths can hand out a prefix of one fixed list.
 */
#include "formats/VectorPath.h"

#include <array>
#include <cstdlib>

namespace bestitem {
namespace {

// Indexed by the enum's value, so the order here must stay Scalar 0, Sse2 1, Avx2 2.
constexpr std::array kNames = {std::string_view("scalar"), std::string_view("sse2"),
                               std::string_view("avx2")};

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool kHasSse2 = true;
// The AVX2 path uses BMI1's bit instructions too; every processor with AVX2
// has them, but a virtual machine may hide them. The check covers the
// operating system saving the wide registers.
bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}
#else
constexpr bool kHasSse2 = false;
bool detectAvx2() {
    return false;
}
#endif

// Exact, case-sensitive match; an empty or unknown name gives nothing, which the callers treat as
// no request.
std::optional<VectorPath> pathNamed(std::string_view name) {
    for (std::size_t index = 0; index < kNames.size(); ++index) {
        if (kNames[index] == name) {
            return static_cast<VectorPath>(index);
        }
    }
    return std::nullopt;
}

std::string_view requestText() {
    const char* request = std::getenv("BESTITEM_SIMD");
    return request == nullptr ? std::string_view() : std::string_view(request);
}

bool processorHasAvx2() {
    static const bool has = detectAvx2();
    return has;
}

}  // namespace

// Example on x86-64 without AVX2: widest is Sse2; a request "avx2" ranks above it and gives Sse2,
// "scalar" gives Scalar, and "" or "fast" gives Sse2.
VectorPath chooseVectorPath(std::string_view request, bool hasAvx2) {
    const VectorPath widest =
        hasAvx2 ? VectorPath::Avx2 : (kHasSse2 ? VectorPath::Sse2 : VectorPath::Scalar);
    const std::optional<VectorPath> requested = pathNamed(request);
    if (!requested || *requested > widest) {
        return widest;
    }
    return *requested;
}

VectorPath activeVectorPath() {
    static const VectorPath path = chooseVectorPath(requestText(), processorHasAvx2());
    return path;
}

std::optional<VectorPath> requestedVectorPath() {
    static const std::optional<VectorPath> requested = pathNamed(requestText());
    return requested;
}

std::string_view vectorPathName(VectorPath path) {
    return kNames[static_cast<std::size_t>(path)];
}

bool processorHas(VectorPath path) {
    switch (path) {
        case VectorPath::Scalar:
            return true;
        case VectorPath::Sse2:
            return kHasSse2;
        case VectorPath::Avx2:
            return processorHasAvx2();
    }
    return false;
}

// The last entry of availableVectorPaths is the widest path this processor runs.
VectorPath usableVectorPath(VectorPath path) {
    return processorHas(path) ? path : availableVectorPaths().back();
}

std::span<const VectorPath> availableVectorPaths() {
    static constexpr VectorPath kAll[] = {VectorPath::Scalar, VectorPath::Sse2, VectorPath::Avx2};
    // A prefix of kAll: 3 entries with AVX2, 2 on any other x86-64 processor, 1 elsewhere.
    const std::size_t count = processorHasAvx2() ? 3 : (kHasSse2 ? 2 : 1);
    return std::span<const VectorPath>(kAll, count);
}

}  // namespace bestitem
