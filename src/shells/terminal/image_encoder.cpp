#include "shells/terminal/image_encoder.hpp"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "host/picture_box.hpp"

namespace ringzoom {

namespace {

constexpr int ENTRIES = static_cast<int>(PALETTE_ENTRIES);
constexpr std::size_t KITTY_CHUNK = 4096;  // base64 bytes an escape, the protocol's limit

void append_number(std::string& out, int n) { out += std::to_string(n); }

// Into a buffer with room, for the Sixel bands: no allocation, no library
// call and no division for a number or a character or three. Numbers below
// 4096 (every run: images are at most 4096 wide; every register) come from
// a table, four bytes copied and the length counted.
struct Decimal {
    char digits[4];
    int length;
};
constexpr int DECIMALS_KEPT = 4096;
constexpr auto DECIMALS = [] {
    std::array<Decimal, DECIMALS_KEPT> table{};
    for (int n = 0; n < DECIMALS_KEPT; ++n) {
        char text[4] = {};
        int length = 0;
        for (int rest = n; length == 0 || rest > 0; rest /= 10) text[length++] = static_cast<char>('0' + rest % 10);
        for (int i = 0; i < length; ++i) table[static_cast<std::size_t>(n)].digits[i] = text[length - 1 - i];
        table[static_cast<std::size_t>(n)].length = length;
    }
    return table;
}();

char* put_number(char* p, int n) {
    if (n < DECIMALS_KEPT) {
        std::memcpy(p, DECIMALS[static_cast<std::size_t>(n)].digits, 4);
        return p + DECIMALS[static_cast<std::size_t>(n)].length;
    }
    return std::to_chars(p, p + 12, n).ptr;
}

// A run of `count` equal sixels: the sixel `count` times, or "!count" and
// the sixel where that is shorter. (Three are written where fewer are
// meant: the buffer has the room.)
[[gnu::always_inline]] inline char* put_run(char* p, char sixel, int count) {
    if (count > 3) {
        *p++ = '!';
        p = put_number(p, count);
        *p++ = sixel;
        return p;
    }
    p[0] = p[1] = p[2] = sixel;
    return p + count;
}

// A gap of `count` empty sixels (0 or more), as put_run writes it but
// without a branch below 1024: a band's gaps are of any length, and a
// branch on them would be guessed wrong half the time (its runs are mostly
// of one column's two or three). Eight bytes are written whatever the gap
// (the buffer has the room). A code: "!" and the count's digits (five
// bytes at most), little-endian, "?" after them, and the whole length in
// the top byte.
constexpr int GAP_CODES_KEPT = 1024;
constexpr auto GAP_CODES = [] {
    std::array<std::uint64_t, GAP_CODES_KEPT> table{};
    for (int n = 0; n < GAP_CODES_KEPT; ++n) {
        const Decimal& d = DECIMALS[static_cast<std::size_t>(n)];
        std::uint64_t code = '!' | std::uint64_t{'?'} << (8 * (d.length + 1));
        for (int i = 0; i < d.length; ++i)
            code |= static_cast<std::uint64_t>(static_cast<unsigned char>(d.digits[i])) << (8 * (i + 1));
        code |= static_cast<std::uint64_t>(d.length + 2) << 56;
        table[static_cast<std::size_t>(n)] = code;
    }
    return table;
}();

[[gnu::always_inline]] inline char* put_gap(char* p, int count) {
    if (count >= GAP_CODES_KEPT) [[unlikely]] return put_run(p, '?', count);  // only in images over 1024 wide
    const std::uint64_t code = GAP_CODES[static_cast<std::size_t>(count)];
    const std::uint64_t use_code = 0 - static_cast<std::uint64_t>(count > 3);  // all ones or none
    const std::uint64_t text = (code & 0x00FFFFFFFFFFFFFFu & use_code) | (0x3F3F3F3F3F3F3F3Fu & ~use_code);
    std::memcpy(p, &text, 8);
    return p + count + ((static_cast<int>(code >> 56) - count) & static_cast<int>(use_code));
}

int percent(std::uint32_t channel) { return static_cast<int>((channel * 100 + 127) / 255); }

int distance(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF);
    const int dg = static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::uint8_t* data, std::size_t size) {
    std::string out((size + 2) / 3 * 4, '=');
    char* p = out.data();
    std::size_t i = 0;
    for (; i + 2 < size; i += 3, p += 4) {
        const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        p[0] = BASE64[v >> 18];
        p[1] = BASE64[v >> 12 & 63];
        p[2] = BASE64[v >> 6 & 63];
        p[3] = BASE64[v & 63];
    }
    if (i < size) {  // one or two bytes left: "xx==" or "xxx="
        const std::uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
        p[0] = BASE64[v >> 18];
        p[1] = BASE64[v >> 12 & 63];
        if (i + 1 < size) p[2] = BASE64[v >> 6 & 63];
    }
    return out;
}

}  // namespace

ImageBox image_box(const TerminalGeometry& terminal, int max_w_px, int max_h_px) {
    ImageBox box;
    const int cw = terminal.cell_w(), ch = terminal.cell_h();
    const int free_rows = std::max(1, terminal.rows - 1);
    const int room_w = terminal.columns * cw, room_h = free_rows * ch;
    const int most_w = max_w_px > 0 ? std::min(room_w, max_w_px) : room_w;
    const int most_h = max_h_px > 0 ? std::min(room_h, max_h_px) : room_h;
    const PictureRect fits = picture_rect(most_w, most_h);
    box.width_px = fits.w;
    box.height_px = fits.h;
    box.width_px = std::max(1, box.width_px);
    box.height_px = std::max(1, box.height_px);
    box.columns = std::clamp((box.width_px + cw / 2) / cw, 1, terminal.columns);
    box.rows = std::clamp((box.height_px + ch / 2) / ch, 1, free_rows);
    box.column = (terminal.columns - box.columns) / 2;
    box.row = (free_rows - box.rows) / 2;
    box.kitty = kitty_layout(box.columns * cw, box.rows * ch);
    return box;
}

KittyLayout kitty_layout(int cells_w, int cells_h) {
    if (cells_w * 3 == cells_h * 4) return {};  // cells at 4:3 to the pixel: the frame fills them
    struct Candidate {
        int shown;  // the picture's width on the screen
        long long pixels;
        KittyLayout layout;
    };
    std::vector<Candidate> candidates;
    for (int sx = 1; sx * SCREEN_WIDTH <= cells_w; ++sx) {
        if (cells_w % sx != 0) continue;
        for (int sy = 1; sy * SCREEN_HEIGHT <= cells_h; ++sy) {
            if (cells_h % sy != 0) continue;
            const long long pixels = static_cast<long long>(cells_w / sx) * (cells_h / sy);
            if (pixels > KITTY_MOST_PIXELS) continue;
            // The largest 4:3 picture, 4k x 3k on the screen, that these
            // factors draw to the pixel: 4k a multiple of sx, 3k of sy.
            int k = std::min(cells_w / 4, cells_h / 3);
            while (k > 0 && ((4 * k) % sx != 0 || (3 * k) % sy != 0)) --k;
            const int w = 4 * k / sx, h = 3 * k / sy;
            if (w < SCREEN_WIDTH || h < SCREEN_HEIGHT) continue;  // a source pixel would be left out
            candidates.push_back({4 * k, pixels, {cells_w / sx, cells_h / sy, (cells_w / sx - w) / 2, (cells_h / sy - h) / 2, w, h}});
        }
    }
    // Of the pictures within 1 % of the largest, the fewest pixels: a few
    // pixels less picture rather than twice the bytes every frame.
    int largest = 0;
    for (const Candidate& c : candidates) largest = std::max(largest, c.shown);
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates)
        if (c.shown * 100 >= largest * 99 && (!best || c.pixels < best->pixels)) best = &c;
    return best ? best->layout : KittyLayout{};
}

SixelEncoder::SixelEncoder(int registers) : registers_(std::clamp(registers, 2, ENTRIES)) {}

void SixelEncoder::map_colours(const std::uint32_t* rgb) {
    if (mapped_ && std::equal(rgb, rgb + PALETTE_ENTRIES, mapped_rgb_)) return;
    std::copy(rgb, rgb + PALETTE_ENTRIES, mapped_rgb_);
    mapped_ = true;
    // Register r holds palette entry r, or with fewer registers an evenly
    // spaced entry; each entry goes to the register nearest its colour.
    std::vector<std::uint32_t> held(static_cast<std::size_t>(registers_));
    for (int r = 0; r < registers_; ++r)
        held[static_cast<std::size_t>(r)] =
            registers_ == ENTRIES ? rgb[r] : rgb[r * (ENTRIES - 1) / (registers_ - 1)];
    // With a register for every entry, entries of one colour share the first
    // one's (the demo's 256 entries have 184 colours): fewer colours a band,
    // longer runs, the same picture.
    bool defined[ENTRIES] = {};
    for (int i = 0; i < ENTRIES; ++i) {
        if (registers_ == ENTRIES) {
            const int first = static_cast<int>(std::find(rgb, rgb + i, rgb[i]) - rgb);
            register_of_[i] = static_cast<std::uint8_t>(first);
            defined[first] = true;
            continue;
        }
        int best = 0;
        for (int r = 1; r < registers_; ++r)
            if (distance(rgb[i], held[static_cast<std::size_t>(r)]) < distance(rgb[i], held[static_cast<std::size_t>(best)]))
                best = r;
        register_of_[i] = static_cast<std::uint8_t>(best);
        defined[best] = true;
    }
    definitions_.clear();
    for (int r = 0; r < registers_; ++r) {
        if (!defined[r] && registers_ == ENTRIES) continue;
        const std::uint32_t c = held[static_cast<std::size_t>(r)];
        definitions_ += '#';
        append_number(definitions_, r);
        definitions_ += ";2;";
        append_number(definitions_, percent(c >> 16 & 0xFF));
        definitions_ += ';';
        append_number(definitions_, percent(c >> 8 & 0xFF));
        definitions_ += ';';
        append_number(definitions_, percent(c & 0xFF));
    }
}

// Sorts a band's column runs into the lists of the registers they show:
// each run's SOURCES source pixels (rows of the frame, each with the sixel
// bits of the band's rows that show it), one place a register, its bits
// those of all the pixels it shows. No branch: a register already placed in
// the run writes its list's spare slot and does not count it.
template <int SOURCES>
void SixelEncoder::sort_band(const std::uint8_t* const* row, const int* row_bits) {
    const int runs = static_cast<int>(source_column_.size());
    std::uint16_t* const lists = lists_.data();
    int* const count = count_;
    int* const used = used_;
    int used_count = used_count_;
    for (int run = 0; run < runs; ++run) {
        const int source = source_column_[static_cast<std::size_t>(run)];
        int reg[SOURCES];
#pragma GCC unroll 6
        for (int k = 0; k < SOURCES; ++k) reg[k] = register_of_[row[k][source]];
#pragma GCC unroll 6
        for (int k = 0; k < SOURCES; ++k) {
            bool first = true;
            int bits = row_bits[k];
#pragma GCC unroll 6
            for (int j = 0; j < k; ++j) first &= reg[j] != reg[k];
#pragma GCC unroll 6
            for (int j = k + 1; j < SOURCES; ++j) bits |= row_bits[j] & -static_cast<int>(reg[j] == reg[k]);
            const int r = reg[k], n = count[r];
            used[used_count] = r;
            used_count += first & (n == 0);
            lists[r * LIST_ROOM + n] = static_cast<std::uint16_t>(run << 6 | bits);
            count[r] = n + first;
        }
    }
    used_count_ = used_count;
}

// The band's registers, each with its runs of equal sixels and the gaps
// between them as runs of empty ones; places next to each other with the
// same bits make one run. The lists are left empty for the next band.
char* SixelEncoder::write_band(char* p) {
    const int* const x_of = column_x_.data();
    for (int u = 0; u < used_count_; ++u) {
        const int r = used_[u];
        *p = '$';  // back to the band's start, from the second register on
        p += u > 0;
        *p++ = '#';
        p = put_number(p, r);
        const std::uint16_t* const list = &lists_[static_cast<std::size_t>(r * LIST_ROOM)];
        const int n = count_[r];
        count_[r] = 0;
        int x = 0;
        for (int i = 0; i < n;) {
            const int place = list[i];
            int next = place + 64;  // the next column run, the same bits
            for (++i; i < n && list[i] == next; ++i) next += 64;
            const int start = x_of[place >> 6], end = x_of[next >> 6];
            p = put_gap(p, start - x);
            p = put_run(p, static_cast<char>('?' + (place & 63)), end - start);
            x = end;
        }
    }
    used_count_ = 0;
    *p++ = '-';
    return p;
}

std::string_view SixelEncoder::encode(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box) {
    map_colours(rgb);
    const int w = box.width_px, h = box.height_px;
    // The output columns in runs that show one source column: they are the
    // same in every row, so a band is worked out a column run at a time
    // (320 at most), each pixel of the frame touched once a band.
    column_x_.clear();
    source_column_.clear();
    for (int x = 0; x < w; ++x) {
        const int source = nearest_source(x, w, SCREEN_WIDTH);
        if (source_column_.empty() || source_column_.back() != source) {
            source_column_.push_back(source);
            column_x_.push_back(x);
        }
    }
    column_x_.push_back(w);
    lists_.resize(static_cast<std::size_t>(registers_) * LIST_ROOM);
    // A band writes at most: per column run and row a gap and a run of
    // sixels ("!" + the count's digits, at least four written, + the sixel,
    // twice), and per register "$#255"; the buffer keeps that room free
    // before each band, and more for a gap's text, written eight bytes at
    // a time.
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(w).size());
    const std::size_t band_room =
        source_column_.size() * 6 * 2 * (digits + 2) + static_cast<std::size_t>(registers_) * 6 + 16;
    std::string head = "\033P0;1;0q\"1;1;";  // P2=1: pixels left at 0 keep what is under them
    append_number(head, w);
    head += ';';
    append_number(head, h);
    head += definitions_;
    const std::size_t bands = static_cast<std::size_t>(h + 5) / 6;
    if (buffer_.size() < head.size() + bands * band_room + 2) buffer_.resize(head.size() + bands * band_room + 2);
    char* p = std::copy(head.begin(), head.end(), buffer_.data());
    for (int top = 0; top < h; top += 6) {
        // The band's six rows show a few source rows (two or three when the
        // picture is over twice the frame's height), each with the sixel
        // bits of the rows that show it.
        const std::uint8_t* row[6];
        int row_bits[6], sources = 0;
        for (int k = 0; k < 6 && top + k < h; ++k) {
            const std::uint8_t* source =
                &frame[static_cast<std::size_t>(nearest_source(top + k, h, SCREEN_HEIGHT)) * SCREEN_WIDTH];
            if (sources > 0 && row[sources - 1] == source) {
                row_bits[sources - 1] |= 1 << k;
            } else {
                row[sources] = source;
                row_bits[sources++] = 1 << k;
            }
        }
        switch (sources) {
            case 1: sort_band<1>(row, row_bits); break;
            case 2: sort_band<2>(row, row_bits); break;
            case 3: sort_band<3>(row, row_bits); break;
            case 4: sort_band<4>(row, row_bits); break;
            case 5: sort_band<5>(row, row_bits); break;
            default: sort_band<6>(row, row_bits); break;
        }
        p = write_band(p);
    }
    *p++ = '\033';
    *p++ = '\\';
    return std::string_view(buffer_.data(), static_cast<std::size_t>(p - buffer_.data()));
}

namespace {

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* kind, const std::uint8_t* data, std::size_t size) {
    put_be32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), data, data + size);
    put_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

}  // namespace

std::vector<std::uint8_t> paletted_png(const Frame& frame, const std::uint32_t* rgb, int level,
                                       const KittyLayout& layout) {
    std::uint8_t palette[PALETTE_ENTRIES * 3];
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) {
        palette[i * 3] = static_cast<std::uint8_t>(rgb[i] >> 16);
        palette[i * 3 + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
        palette[i * 3 + 2] = static_cast<std::uint8_t>(rgb[i]);
    }
    const int image_w = layout.image_w, image_h = layout.image_h;
    const bool margins = layout.w < image_w || layout.h < image_h;
    // The margins' entry, and what each index is drawn with.
    std::uint8_t drawn_as[PALETTE_ENTRIES];
    for (std::size_t i = 0; i < PALETTE_ENTRIES; ++i) drawn_as[i] = static_cast<std::uint8_t>(i);
    std::uint8_t margin = 0;
    if (margins) {
        const std::uint32_t* black = std::find(rgb, rgb + PALETTE_ENTRIES, 0u);
        if (black != rgb + PALETTE_ENTRIES) {
            margin = static_cast<std::uint8_t>(black - rgb);
        } else {
            int twin = -1, spare = -1;
            for (int j = 1; j < static_cast<int>(PALETTE_ENTRIES) && spare < 0; ++j)
                if (const std::uint32_t* first = std::find(rgb, rgb + j, rgb[j]); first != rgb + j) {
                    spare = j;
                    twin = static_cast<int>(first - rgb);
                }
            if (spare < 0) return {};
            margin = static_cast<std::uint8_t>(spare);
            drawn_as[spare] = static_cast<std::uint8_t>(twin);
            std::fill_n(&palette[spare * 3], 3, std::uint8_t{0});
        }
    }
    std::vector<int> source_column(static_cast<std::size_t>(layout.w));
    for (int x = 0; x < layout.w; ++x) source_column[x] = nearest_source(x, layout.w, SCREEN_WIDTH);
    const std::size_t stride = static_cast<std::size_t>(image_w) + 1;
    std::vector<std::uint8_t> rows(stride * image_h, margin);
    for (int y = 0; y < image_h; ++y) {  // each row: filter 0, then its indices
        std::uint8_t* row = &rows[static_cast<std::size_t>(y) * stride];
        row[0] = 0;
        if (y < layout.y || y >= layout.y + layout.h) continue;
        const std::uint8_t* source = &frame[static_cast<std::size_t>(nearest_source(y - layout.y, layout.h, SCREEN_HEIGHT)) * SCREEN_WIDTH];
        std::uint8_t* picture = row + 1 + layout.x;
        for (int x = 0; x < layout.w; ++x) picture[x] = drawn_as[source[source_column[x]]];
    }
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), level) != Z_OK) return {};
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_be32(header, static_cast<std::uint32_t>(image_w));
    put_be32(header, static_cast<std::uint32_t>(image_h));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, paletted, deflate, no filter choice, no interlace
    put_chunk(png, "IHDR", header.data(), header.size());
    put_chunk(png, "PLTE", palette, sizeof palette);
    put_chunk(png, "IDAT", packed.data(), packed_size);
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

std::string kitty_image(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box) {
    // Stored, not compressed: measured in kitty itself, the cheapest form for
    // both sides (zlib's fastest level on the RGB took ringzoom three times
    // the CPU for no less of kitty's), and a third of the bytes of RGB.
    std::vector<std::uint8_t> png = paletted_png(frame, rgb, Z_NO_COMPRESSION, box.kitty);
    if (png.empty()) png = paletted_png(frame, rgb, Z_NO_COMPRESSION);  // no entry for the margins
    if (png.empty()) return {};
    const std::string payload = base64(png.data(), png.size());
    std::string out;
    out.reserve(payload.size() + payload.size() / KITTY_CHUNK * 12 + 96);
    for (std::size_t at = 0; at < payload.size(); at += KITTY_CHUNK) {
        const bool more = at + KITTY_CHUNK < payload.size();
        out += "\033_G";
        if (at == 0) {
            // a=T: transmit and show; f=100: PNG; C=1: the cursor stays; q=2: no answers.
            out += "a=T,f=100,i=1,p=1,q=2,C=1,c=";
            append_number(out, box.columns);
            out += ",r=";
            append_number(out, box.rows);
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, KITTY_CHUNK);
        out += "\033\\";
    }
    return out;
}

}  // namespace ringzoom
