// The bytes of a ROM image in memory.
//
// Invariant: a TRomBytes gets its size when it is made and keeps it; there is
// no resize, append or erase. Its buffer is allocated without being zeroed
// (a 4 MiB image is read straight from the file into it), so its maker must
// write every byte before anything reads it: the whole-file read checks that
// the read returned every byte, de-interleaving writes every byte of every
// block. A buffer that could grow later would expose stale heap bytes where
// code expects zeros, and those would end up in a user's ROM file; that is
// why the image is not a std::vector with an uninitialising allocator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class TRomBytes {
public:
    using value_type = std::uint8_t;
    using iterator = std::uint8_t*;
    using const_iterator = const std::uint8_t*;

    TRomBytes() = default;
    // `size` bytes, not initialised: every one must be written before it is read.
    explicit TRomBytes(std::size_t size) : bytes_(new std::uint8_t[size]), size_(size) {}
    // A copy of `bytes`.
    explicit TRomBytes(std::span<const std::uint8_t> bytes) : TRomBytes(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
    }
    TRomBytes(const TRomBytes& other) : TRomBytes(std::span<const std::uint8_t>(other.data(), other.size())) {}
    TRomBytes& operator=(const TRomBytes& other)
    {
        if (this != &other)
            *this = TRomBytes(other);
        return *this;
    }
    TRomBytes(TRomBytes&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) { other.size_ = 0; }
    TRomBytes& operator=(TRomBytes&& other) noexcept
    {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

    // A contiguous range: it converts to std::span<const std::uint8_t> (and,
    // when not const, std::span<std::uint8_t>) wherever one is taken.

    // Same size and bytes (a std::vector converts to the span).
    friend bool operator==(const TRomBytes& a, std::span<const std::uint8_t> b)
    {
        return std::ranges::equal(std::span<const std::uint8_t>(a.data(), a.size()), b);
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};
