#include "shells/terminal/image_encoder.hpp"

#include <zlib.h>

#include <vector>

#include "host/picture_box.hpp"

namespace ringzoom {

namespace {

constexpr int ENTRIES = static_cast<int>(PALETTE_ENTRIES);
constexpr std::size_t KITTY_CHUNK = 4096;  // base64 bytes an escape, the protocol's limit

void append_number(std::string& out, int n) { out += std::to_string(n); }

// A run of `count` equal sixels: "!count c" where that is shorter.
void append_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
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
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += BASE64[v >> 18];
        out += BASE64[v >> 12 & 63];
        out += BASE64[v >> 6 & 63];
        out += BASE64[v & 63];
    }
    if (i < size) {
        const std::uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
        out += BASE64[v >> 18];
        out += BASE64[v >> 12 & 63];
        out += i + 1 < size ? BASE64[v >> 6 & 63] : '=';
        out += '=';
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
    return box;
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
    for (int i = 0; i < ENTRIES; ++i) {
        if (registers_ == ENTRIES) {
            register_of_[i] = static_cast<std::uint8_t>(i);
            continue;
        }
        int best = 0;
        for (int r = 1; r < registers_; ++r)
            if (distance(rgb[i], held[static_cast<std::size_t>(r)]) < distance(rgb[i], held[static_cast<std::size_t>(best)]))
                best = r;
        register_of_[i] = static_cast<std::uint8_t>(best);
    }
    definitions_.clear();
    for (int r = 0; r < registers_; ++r) {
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

std::string SixelEncoder::encode(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box) {
    map_colours(rgb);
    const int w = box.width_px, h = box.height_px;
    // The source column of each output column, and the register of each
    // output pixel of a band, six rows at a time.
    std::vector<int> source_x(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) source_x[static_cast<std::size_t>(x)] = nearest_source(x, w, SCREEN_WIDTH);
    std::string out;
    out.reserve(static_cast<std::size_t>(w) * h / 3);
    // P2=1: pixels left at 0 keep what is under them (every pixel is set).
    out += "\033P0;1;0q\"1;1;";
    append_number(out, w);
    out += ';';
    append_number(out, h);
    out += definitions_;
    // Per register: its six-bit columns in this band, and where they start and end.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(registers_) * w, 0);
    std::vector<int> first(static_cast<std::size_t>(registers_)), last(static_cast<std::size_t>(registers_));
    std::vector<int> band_of(static_cast<std::size_t>(registers_), -1);  // the last band a register was in
    std::vector<int> used;
    used.reserve(static_cast<std::size_t>(registers_));
    for (int top = 0; top < h; top += 6) {
        used.clear();
        for (int k = 0; k < 6 && top + k < h; ++k) {
            const std::uint8_t* row = &frame[static_cast<std::size_t>(nearest_source(top + k, h, SCREEN_HEIGHT)) *
                                             SCREEN_WIDTH];
            for (int x = 0; x < w; ++x) {
                const int r = register_of_[row[source_x[static_cast<std::size_t>(x)]]];
                const std::size_t ri = static_cast<std::size_t>(r);
                if (band_of[ri] != top) {
                    band_of[ri] = top;
                    used.push_back(r);
                    first[ri] = x;
                    last[ri] = x;
                }
                bits[ri * w + x] = static_cast<std::uint8_t>(bits[ri * w + x] | 1 << k);
                first[ri] = std::min(first[ri], x);
                last[ri] = std::max(last[ri], x);
            }
        }
        bool first_colour = true;
        for (const int r : used) {
            if (!first_colour) out += '$';  // back to the band's start
            first_colour = false;
            out += '#';
            append_number(out, r);
            std::uint8_t* line = &bits[static_cast<std::size_t>(r) * w];
            const std::size_t ri = static_cast<std::size_t>(r);
            if (first[ri] > 0) append_run(out, '?', first[ri]);
            int x = first[ri];
            while (x <= last[ri]) {
                const std::uint8_t v = line[x];
                int n = 1;
                while (x + n <= last[ri] && line[x + n] == v) ++n;
                append_run(out, static_cast<char>('?' + v), n);
                std::fill(line + x, line + x + n, 0);
                x += n;
            }
        }
        out += '-';
    }
    out += "\033\\";
    return out;
}

std::string kitty_image(const Frame& frame, const std::uint32_t* rgb, const ImageBox& box) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t c = rgb[frame[i]];
        pixels[i * 3] = static_cast<std::uint8_t>(c >> 16);
        pixels[i * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
        pixels[i * 3 + 2] = static_cast<std::uint8_t>(c);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, pixels.data(), static_cast<uLong>(pixels.size()), 1) != Z_OK)
        return {};
    const std::string payload = base64(packed.data(), packed_size);
    std::string out;
    out.reserve(payload.size() + payload.size() / KITTY_CHUNK * 12 + 96);
    for (std::size_t at = 0; at < payload.size(); at += KITTY_CHUNK) {
        const bool more = at + KITTY_CHUNK < payload.size();
        out += "\033_G";
        if (at == 0) {
            // a=T: transmit and show; C=1: the cursor stays; q=2: no answers.
            out += "a=T,f=24,o=z,s=320,v=200,i=1,p=1,q=2,C=1,c=";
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
