// The folder walk of the space measurement against the plain FindFirstFileW/FindNextFileW
// loop over the same tree, the fastest this listing API allows, timed in one run.
//   walk_bench.exe ROOT [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "collect/disks.hpp"
#include "winapi/files.hpp"

namespace {

using vadrelo::collect::Clock;

struct tally {
    long long bytes = 0;
    long long files = 0;
};

// The same rules as the walk: no reparse points, no files kept only in remote storage.
constexpr DWORD kRemoteData = 0x1000 | 0x40000 | 0x400000;

// Walks the tree with a stack of folders instead of recursion. One fd is enough because each
// listing is finished before the next folder is popped. Find only opens the listing, so both
// variants share all the other work.
template <class Find>
tally bareLoop(const std::wstring& root, Find find) {
    tally t;
    std::vector<std::wstring> pending{root};
    WIN32_FIND_DATAW fd;
    while (!pending.empty()) {
        const std::wstring dir = std::move(pending.back());
        pending.pop_back();
        HANDLE h = find((dir + L"\\*").c_str(), &fd);
        // A folder that cannot be listed, for example for lack of rights, adds nothing to the
        // counts and the walk goes on.
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            // In a do-while loop, continue jumps to the condition, so the next entry is still
            // fetched. This test comes before the directory test because a junction is both, and
            // following one could lead round in a circle.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Without this the folder would push itself and its parent again without end.
                if (wcscmp(fd.cFileName, L".") == 0 || wcscmp(fd.cFileName, L"..") == 0) continue;
                pending.push_back(dir + L"\\" + fd.cFileName);
            } else if ((fd.dwFileAttributes & kRemoteData) == 0) {
                // The cast comes before the shift, which would otherwise lose the high half: high
                // 1 and low 5 give 4294967301.
                t.bytes += (long long)fd.nFileSizeHigh << 32 | fd.nFileSizeLow;
                t.files += 1;
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return t;
}

HANDLE findPlain(const wchar_t* pattern, WIN32_FIND_DATAW* fd) { return FindFirstFileW(pattern, fd); }

// FindFirstFileExW with the basic information level (no short names) and large fetches,
// Windows 7 and later.
using findExFn = HANDLE(WINAPI*)(LPCWSTR, int, LPVOID, int, LPVOID, DWORD);
findExFn findEx() {
    return reinterpret_cast<findExFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "FindFirstFileExW")));
}
// The address is looked up once, on the first call, and used without a check, so callers must
// first see that findEx gives a function, as main does.
HANDLE findBasicLarge(const wchar_t* pattern, WIN32_FIND_DATAW* fd) {
    static const findExFn fn = findEx();
    return fn(pattern, 1 /* FindExInfoBasic */, fd, 0 /* FindExSearchNameMatch */, nullptr,
              2 /* FIND_FIRST_EX_LARGE_FETCH */);
}

template <class F>
double seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: walk_bench ROOT [ROUNDS]\n");
        return 2;
    }
    const std::string root = argv[1];
    // At least one round is kept, even when the argument is no number and atoi gives 0, because
    // best below reads the smallest element of a list that must not be empty.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::wstring wroot(root.begin(), root.end());
    const std::unordered_set<std::string> excluded;
    // Taken once, so the hour covers the warm-up and all rounds together.
    const auto deadline = Clock::now() + std::chrono::hours(1);

    vadrelo::collect::walkResult agent;
    tally plain, ex;
    std::vector<double> tAgent, tPlain, tEx;
    agent = vadrelo::collect::walkTree(root, deadline, excluded);  // warm the cache
    plain = bareLoop(wroot, findPlain);
    // The variants take turns within a round, so a slow spell of the machine does not fall on one
    // of them alone.
    for (int i = 0; i < rounds; ++i) {
        tPlain.push_back(seconds([&] { plain = bareLoop(wroot, findPlain); }));
        tAgent.push_back(seconds([&] { agent = vadrelo::collect::walkTree(root, deadline, excluded); }));
        if (findEx()) tEx.push_back(seconds([&] { ex = bareLoop(wroot, findBasicLarge); }));
    }
    // Other load can only add time, so the shortest round is the closest to the real cost.
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("tree: %lld files, %lld bytes (walkTree: %lld files, %lld bytes%s)\n", plain.files, plain.bytes,
                (long long)agent.files, (long long)agent.bytes, agent.truncated ? ", truncated" : "");
    std::printf("FindFirstFileW loop:      %.3f s (best of %d)\n", best(tPlain), rounds);
    std::printf("walkTree through ReadDir: %.3f s\n", best(tAgent));
    if (!tEx.empty())
        std::printf("FindFirstFileExW basic, large fetch: %.3f s (%.2f of the plain loop)\n", best(tEx),
                    best(tEx) / best(tPlain));
    std::printf("ratio walkTree / FindFirstFileW loop: %.2f (goal: at most 1.15)\n", best(tAgent) / best(tPlain));
    std::printf("pending stack peak: %lld bytes of path text\n", (long long)agent.peakPendingBytes);
    // The exit code tells whether both walks counted the same files and bytes; the ratio is
    // printed but does not decide it.
    return plain.files == agent.files && plain.bytes == agent.bytes ? 0 : 1;
}
