// Faults a write can meet, set on this process for the length of one
// command and lifted afterwards: a full disk (the file size limit
// RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails instead of
// killing the process) and a user who is not root (effective user and group
// 65534, "nobody", with no supplementary groups; root stays the saved ID to
// return to).
#pragma once

#include <csignal>
#include <cstdlib>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The file size limit of this process, `bytes`, while the object lives.
class TScopedDiskFull {
public:
    explicit TScopedDiskFull(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit limit = oldLimit_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TScopedDiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    TScopedDiskFull(const TScopedDiskFull&) = delete;
    TScopedDiskFull& operator=(const TScopedDiskFull&) = delete;
    bool Active() const { return active_; }

private:
    struct sigaction oldAction_ {};
    rlimit oldLimit_{};
    bool active_ = false;
};

// This process acting as nobody while the object lives; root again
// afterwards. Active() is false where the process may not switch (it is not
// root).
class TScopedNobody {
public:
    TScopedNobody()
    {
        const int n = getgroups(0, nullptr);
        groups_.resize(std::size_t(n > 0 ? n : 0));
        if (n > 0 && getgroups(n, groups_.data()) != n)
            return;
        if (setgroups(0, nullptr) != 0 || setegid(kNogroup) != 0)
            return;
        active_ = seteuid(kNobody) == 0;
    }
    ~TScopedNobody()
    {
        if (geteuid() != 0 && seteuid(0) != 0)
            std::abort();  // could not become root again: nothing after this would be trustworthy
        if (setegid(0) != 0 || setgroups(groups_.size(), groups_.data()) != 0)
            std::abort();
    }
    TScopedNobody(const TScopedNobody&) = delete;
    TScopedNobody& operator=(const TScopedNobody&) = delete;
    bool Active() const { return active_; }

private:
    std::vector<gid_t> groups_;
    bool active_ = false;
};
