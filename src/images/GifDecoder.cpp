#include "images/GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/FileStream.h"
#include "platform/System.h"

namespace tsy {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr int kMaxCodes = 4096;
// What a new bitmap holds where nothing was decoded.
constexpr uint32_t kBlank = 0xFFFFFFFFu;

// Where the bytes come from: the file, read in blocks, or memory.
class Input {
public:
    virtual ~Input() = default;
    virtual size_t Read(uint8_t* out, size_t n) = 0;
};

class FileInput final : public Input {
public:
    explicit FileInput(FileStream& f) : f_(f) {}
    size_t Read(uint8_t* out, size_t n) override { return f_.ReadSome(out, n); }

private:
    FileStream& f_;
};

class MemoryInput final : public Input {
public:
    MemoryInput(const uint8_t* p, size_t n) : p_(p), left_(n) {}
    size_t Read(uint8_t* out, size_t n) override {
        n = std::min(n, left_);
        if (n) std::memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
        return n;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

class ByteSource {
public:
    explicit ByteSource(Input& in) : in_(in), buf_(kBlockSize) {}

    bool Byte(uint8_t& b) {
        if (pos_ == len_ && !Fill()) return false;
        b = buf_[pos_++];
        return true;
    }
    // Copies up to n bytes; fewer only at the end of the input.
    size_t Bytes(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (pos_ == len_ && !Fill()) break;
            const size_t take = std::min(n - done, len_ - pos_);
            std::memcpy(out + done, buf_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }
    bool Skip(size_t n) {
        while (n > 0) {
            if (pos_ == len_ && !Fill()) return false;
            const size_t take = std::min(n, len_ - pos_);
            pos_ += take;
            n -= take;
        }
        return true;
    }

private:
    bool Fill() {
        pos_ = 0;
        len_ = in_.Read(buf_.data(), buf_.size());
        return len_ > 0;
    }
    Input& in_;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0, len_ = 0;
};

uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// The most pixels `bytes` bytes of LZW data can give: at least 3 bits a code, and the k-th code
// after a clear at most k + 1 pixels long (never more than 4096).
int64_t MostPixelsFrom(int64_t bytes) {
    const int64_t codes = bytes * 8 / 3;
    return std::min(codes * kMaxCodes, codes * (codes + 3) / 2);
}

class Decoder {
public:
    // inputBytes: the size of the whole input, which bounds the size an image may claim.
    Decoder(Input& in, Bitmap& bitmap, int64_t maxPixels, int64_t inputBytes)
        : src_(in), bitmap_(bitmap), maxPixels_(maxPixels), inputBytes_(inputBytes) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    int Run() {
        bitmap_ = Bitmap();
        if (ReadHeader() && ReadImageStart()) {
            if (interlaced_)
                Decode<true>();
            else
                Decode<false>();
        }
        return error_;
    }

private:
    void Record(int e) {
        if (error_ == geNone) error_ = e;
    }

    // A colour table of 2^(bits+1) entries into table; false when the input ends.
    bool ReadTable(int bits, std::array<uint32_t, 256>& table) {
        const size_t n = size_t(2) << bits;
        uint8_t rgb[768];
        if (src_.Bytes(rgb, 3 * n) != 3 * n) return false;
        table.fill(Opaque(0, 0, 0)); // indices past a short table
        for (size_t i = 0; i < n; ++i) table[i] = Opaque(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        return true;
    }

    // Signature, screen descriptor, global table, and any extension blocks up to the first
    // image descriptor.
    bool ReadHeader() {
        uint8_t h[13];
        const size_t got = src_.Bytes(h, sizeof h);
        if (got < 3 || std::memcmp(h, "GIF", 3) != 0) {
            Record(geSignature);
            return false;
        }
        if (got < sizeof h) {
            Record(geNoImage);
            return false;
        }
        if (h[10] & 0x80) {
            if (!ReadTable(h[10] & 7, global_)) {
                Record(geNoImage);
                return false;
            }
            hasGlobal_ = true;
        }
        for (;;) {
            uint8_t b;
            if (!src_.Byte(b)) break;
            if (b == 0x2C) return true;
            if (b != 0x21) break; // the trailer, or garbage
            uint8_t label, n;
            if (!src_.Byte(label)) break;
            bool ok = true;
            while ((ok = src_.Byte(n)) && n != 0)
                if (!(ok = src_.Skip(n))) break;
            if (!ok) break;
        }
        Record(geNoImage);
        return false;
    }

    // Image descriptor, local table, minimum code size; makes the bitmap.
    bool ReadImageStart() {
        uint8_t d[9];
        if (src_.Bytes(d, sizeof d) != sizeof d) {
            Record(geNoImage);
            return false;
        }
        width_ = d[4] | (d[5] << 8);
        height_ = d[6] | (d[7] << 8);
        const uint8_t flags = d[8];
        interlaced_ = (flags & 0x40) != 0;
        const int64_t pixels = int64_t(width_) * height_;
        if (pixels > maxPixels_ || pixels > MostPixelsFrom(inputBytes_)) {
            Record(geTooLarge);
            return false;
        }
        bitmap_ = Bitmap(width_, height_, kBlank);
        if (flags & 0x80) {
            if (!ReadTable(flags & 7, local_)) {
                Record(geEmptyBlock);
                return false;
            }
        }
        uint8_t m;
        if (!src_.Byte(m)) {
            Record(geEmptyBlock);
            return false;
        }
        // Literals above 8 bits would not fit the 256-entry colour tables.
        if (m < 2 || m > 8) {
            Record(geCodeSize);
            return false;
        }
        minCodeSize_ = m;
        if (flags & 0x80)
            palette_ = local_;
        else if (hasGlobal_)
            palette_ = global_;
        else {
            Record(geNoColorTable);
            const int top = (1 << m) - 1;
            palette_.fill(Opaque(0, 0, 0));
            for (int i = 0; i <= top; ++i) {
                const auto v = static_cast<uint8_t>(i * 255 / top);
                palette_[i] = Opaque(v, v, v);
            }
        }
        data_.resize(kBlockSize + 8);
        return width_ > 0 && height_ > 0;
    }

    // Gathers the next data sub-blocks behind the unread bytes.
    bool FillData() {
        std::memmove(data_.data(), data_.data() + dpos_, dlen_ - dpos_);
        dlen_ -= dpos_;
        dpos_ = 0;
        while (!dataEnded_ && dlen_ + 255 <= kBlockSize) {
            uint8_t n;
            if (!src_.Byte(n) || n == 0) {
                dataEnded_ = true;
                break;
            }
            const size_t got = src_.Bytes(data_.data() + dlen_, n);
            dlen_ += got;
            if (got < n) dataEnded_ = true;
        }
        return dlen_ > dpos_;
    }

    // Tops the bit buffer up to at least 57 bits where the data allows. Bits above the
    // count may hold bytes not yet taken; they are the same bytes the next refill adds.
    void Refill() {
        if (dlen_ - dpos_ >= 8) {
            uint64_t v;
            std::memcpy(&v, data_.data() + dpos_, 8); // little-endian targets
            bits_ |= v << nbits_;
            const int take = (63 - nbits_) >> 3;
            dpos_ += take;
            nbits_ += take * 8;
            return;
        }
        while (nbits_ <= 56) {
            if (dpos_ == dlen_ && !FillData()) break;
            bits_ |= uint64_t(data_[dpos_++]) << nbits_;
            nbits_ += 8;
        }
    }

    // The LZW strings are read back out of the bitmap itself: each table entry is where its
    // string was last written (in output order) and its length, so no string is walked
    // pixel by pixel through prefix chains. Interlaced images map output rows to bitmap rows.
    template <bool Interlaced>
    void Decode() {
        const size_t w = static_cast<size_t>(width_);
        const size_t total = w * static_cast<size_t>(height_);
        uint32_t* const out = bitmap_.ScanLine(0);
        std::vector<uint32_t*> rows;
        if constexpr (Interlaced) {
            rows.reserve(height_);
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < height_; y += kStep[pass]) rows.push_back(bitmap_.ScanLine(y));
        }
        // Output position p to its pixel.
        auto at = [&](size_t p) -> uint32_t* {
            if constexpr (Interlaced)
                return rows[p / w] + p % w;
            else
                return out + p;
        };
        // Copies n pixels written earlier from output position s to output position d (s < d,
        // the two ranges apart).
        auto copy = [&](size_t s, size_t d, size_t n) {
            if constexpr (Interlaced) {
                while (n > 0) {
                    const size_t chunk = std::min({n, w - s % w, w - d % w});
                    std::memcpy(at(d), at(s), chunk * 4);
                    s += chunk, d += chunk, n -= chunk;
                }
            } else if (n <= 8 && d + 8 <= total) {
                // One fixed-size move is cheaper than a loop of unknown length; the pixels past
                // n are not yet decoded, later codes write them (or the end blanks them again).
                std::memmove(out + d, out + s, 8 * sizeof(uint32_t));
            } else if (n <= 8) {
                for (size_t i = 0; i < n; ++i) out[d + i] = out[s + i];
            } else {
                std::memcpy(out + d, out + s, n * 4);
            }
        };

        std::vector<uint32_t> posTab(kMaxCodes);
        std::vector<uint16_t> lenTab(kMaxCodes, 1);
        const int m = minCodeSize_;
        const int clear = 1 << m, eoi = clear + 1;
        int codeSize = m + 1, next = eoi + 1, limit = 1 << codeSize;
        uint64_t mask = uint64_t(limit) - 1;
        bool havePrev = false;
        size_t prevPos = 0, prevLen = 0;
        size_t o = 0;
        while (o < total) {
            if (nbits_ < codeSize) {
                Refill();
                if (nbits_ < codeSize) {
                    Record(geEmptyBlock);
                    break;
                }
            }
            int code = static_cast<int>(bits_ & mask);
            bits_ >>= codeSize;
            nbits_ -= codeSize;

            if (code == clear) {
                codeSize = m + 1;
                next = eoi + 1;
                limit = 1 << codeSize;
                mask = uint64_t(limit) - 1;
                havePrev = false;
                continue;
            }
            if (code == eoi) {
                if (!havePrev) Record(geBadCode);
                break;
            }
            if (!havePrev) {
                if (code >= next) {
                    Record(geBadCode);
                    code = 0;
                }
                *at(o) = palette_[code];
                prevPos = o++;
                prevLen = 1;
                havePrev = true;
                continue;
            }
            if (code > next) {
                Record(geBadCode);
                code = next;
            }
            if (next < kMaxCodes) {
                // The new entry is the previous string and the first pixel of this one,
                // which directly follows it in output order.
                posTab[next] = static_cast<uint32_t>(prevPos);
                lenTab[next] = static_cast<uint16_t>(prevLen + 1);
                if (++next >= limit && codeSize < 12) {
                    ++codeSize;
                    limit <<= 1;
                    mask = uint64_t(limit) - 1;
                }
            } else {
                Record(geTableFull); // legal (a deferred clear), but noted
                if (code >= kMaxCodes) code = 0;
            }
            if (code < clear) {
                *at(o) = palette_[code];
                prevPos = o++;
                prevLen = 1;
                continue;
            }
            const size_t len = lenTab[code];
            const size_t s = posTab[code];
            const size_t n = std::min(len, total - o);
            if (s + len > o) {
                // The string repeats its own start: all but its last pixel is the previous
                // string, and the last pixel is the first one.
                const size_t head = std::min(len - 1, n);
                copy(s, o, head);
                if (n == len) *at(o + len - 1) = *at(o);
            } else {
                copy(s, o, n);
            }
            prevPos = o;
            prevLen = len;
            o += n;
        }
        if constexpr (!Interlaced)
            for (size_t p = o; p < std::min(o + 8, total); ++p) out[p] = kBlank;
    }

    ByteSource src_;
    Bitmap& bitmap_;
    int64_t maxPixels_;
    int64_t inputBytes_;
    int error_ = geNone;
    std::array<uint32_t, 256> global_{}, local_{}, palette_{};
    bool hasGlobal_ = false;
    int width_ = 0, height_ = 0;
    bool interlaced_ = false;
    int minCodeSize_ = 0;
    std::vector<uint8_t> data_;
    size_t dpos_ = 0, dlen_ = 0;
    bool dataEnded_ = false;
    uint64_t bits_ = 0;
    int nbits_ = 0;
};

} // namespace

int DecodeGifBytes(const uint8_t* data, size_t size, Bitmap& bitmap, int64_t maxPixels) {
    MemoryInput in(data, size);
    return Decoder(in, bitmap, std::min(maxPixels, MaxPicturePixels), static_cast<int64_t>(size)).Run();
}

int DecodeGifToBitmap(const std::string& fileName, Bitmap& bitmap) {
    BusyCursor busy;
    std::string name = fileName;
    if (files::FileName(name).find('.') == std::string::npos) name += ".gif";
    FileStream f(name, FileStream::Mode::Read);
    FileInput in(f);
    Decoder decoder(in, bitmap, MaxPicturePixels, f.Size());
    const int error = decoder.Run();
    if (error == geTooLarge) throw EPictureTooLarge(name, decoder.Width(), decoder.Height(), f.Size());
    return error;
}

} // namespace tsy
