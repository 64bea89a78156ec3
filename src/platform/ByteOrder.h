#pragma once
// Little-endian field readers and writers for the fixed file records. The reader fails
// with "Stream read error" at the end of its data instead of reading past it.
#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tsy {

class ByteWriter {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // A length byte and at most maxLen characters of s.
    void Str(const std::string& s, size_t maxLen) {
        const size_t n = std::min(s.size(), std::min<size_t>(maxLen, 255));
        U8(static_cast<uint8_t>(n));
        Raw(s.data(), n);
    }
    std::vector<uint8_t> bytes;
};

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    uint8_t U8() {
        Need(1);
        return p_[pos_++];
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        Need(2);
        const uint16_t v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        Need(4);
        uint32_t v;
        std::memcpy(&v, p_ + pos_, 4); // the targets are little-endian
        pos_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    void Raw(void* out, size_t n) {
        Need(n);
        std::memcpy(out, p_ + pos_, n);
        pos_ += n;
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }
    // A length byte and its characters; at most keep characters are kept.
    std::string Str(size_t keep) {
        const size_t n = U8();
        Need(n);
        std::string s(reinterpret_cast<const char*>(p_ + pos_), std::min(n, keep));
        pos_ += n;
        return s;
    }
    size_t Pos() const { return pos_; }
    size_t Left() const { return size_ - pos_; }

private:
    void Need(size_t n) const {
        if (n > size_ - pos_) throw EStreamError::Read();
    }
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
};

static_assert(std::endian::native == std::endian::little, "file records are read in host order");

} // namespace tsy
