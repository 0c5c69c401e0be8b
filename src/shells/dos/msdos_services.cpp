#include "shells/dos/msdos_services.hpp"

#include "host/final_status.hpp"

#include <cstring>

#include "shells/dos/real_mode.hpp"

namespace ringzoom::dos {

namespace {

std::uint8_t* transfer() { return linear<std::uint8_t>(start_info().transfer_linear); }

}  // namespace

std::string_view environment_value(std::string_view name) {
    // The environment's segment is at PSP:2Ch: NAME=value strings, each
    // ending in a zero, and an empty one at the end.
    const std::uint16_t segment = *linear<std::uint16_t>(linear_of(start_info().psp_segment, 0x2C));
    if (segment == 0) return {};
    const char* entry = linear<const char>(linear_of(segment, 0));
    for (int guard = 0; *entry && guard < 32768; ++guard) {
        const std::string_view text(entry);
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
            return std::string_view(entry + name.size() + 1, text.size() - name.size() - 1);
        entry += text.size() + 1;
    }
    return {};
}

void MsdosServices::clear_text_screen() { run_command("cls"); }

void MsdosServices::run_command(std::string_view command) {
    // In the transfer buffer: the program's path, the command tail, a blank
    // FCB, and the EXEC parameter block pointing at them.
    std::string_view program = environment_value("COMSPEC");
    if (program.empty() || program.size() > 127) program = "COMMAND.COM";
    std::uint8_t* buffer = transfer();
    const std::uint16_t segment = start_info().transfer_segment;
    constexpr std::uint16_t PATH = 0, TAIL = 128, FCB = 160, BLOCK = 208;
    std::memcpy(buffer + PATH, program.data(), program.size());
    buffer[PATH + program.size()] = 0;
    // " /C command" and a CR; the count before it leaves out the CR.
    if (command.size() > FCB - TAIL - 6) command = command.substr(0, FCB - TAIL - 6);
    std::memcpy(buffer + TAIL + 1, " /C ", 4);
    std::memcpy(buffer + TAIL + 5, command.data(), command.size());
    buffer[TAIL] = static_cast<std::uint8_t>(4 + command.size());
    buffer[TAIL + 5 + command.size()] = '\r';
    std::memset(buffer + FCB, 0, 37);
    std::memset(buffer + FCB + 1, ' ', 11);
    auto put16 = [&](std::uint16_t at, std::uint16_t value) {
        buffer[at] = static_cast<std::uint8_t>(value);
        buffer[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(BLOCK + 0, 0);  // the environment: a copy of ours
    put16(BLOCK + 2, TAIL);
    put16(BLOCK + 4, segment);
    put16(BLOCK + 6, FCB);
    put16(BLOCK + 8, segment);
    put16(BLOCK + 10, FCB);
    put16(BLOCK + 12, segment);
    RealModeRegs regs;
    regs.eax = 0x4B00;  // EXEC: load and run, wait for it
    regs.ds = segment;
    regs.edx = PATH;
    regs.es = segment;
    regs.ebx = BLOCK;
    real_mode_interrupt(0x21, regs);
}

void MsdosServices::print(std::string_view text) {
    const std::uint32_t room = start_info().transfer_bytes;
    std::uint8_t* buffer = transfer();
    while (!text.empty()) {
        std::uint32_t used = 0;
        std::size_t taken = 0;
        for (; taken < text.size() && used + 2 <= room; ++taken) {
            if (text[taken] == '\n') buffer[used++] = '\r';
            buffer[used++] = static_cast<std::uint8_t>(text[taken]);
        }
        RealModeRegs regs;
        regs.eax = 0x4000;  // write CX bytes at DS:DX to handle BX
        regs.ebx = 1;
        regs.ecx = used;
        regs.ds = start_info().transfer_segment;
        regs.edx = 0;
        const RealModeRegs out = real_mode_interrupt(0x21, regs);
        if (write_error_ == 0 && (out.flags & CARRY_FLAG)) write_error_ = static_cast<std::uint16_t>(out.eax);
        else if (write_error_ == 0 && (out.eax & 0xFFFF) < used) write_error_ = 0xFFFF;
        text.remove_prefix(taken);
    }
}

int MsdosServices::final_status(int demo_status) {
    if (write_error_ == 0) return ringzoom::final_status(demo_status, false);
    static constexpr char FULL[] = "\r\nRINGZOOM: cannot write to standard output: the disk is full.\r\n";
    char coded[] = "\r\nRINGZOOM: cannot write to standard output: DOS error 0000h.\r\n";
    const char* line = FULL;
    if (write_error_ != 0xFFFF) {
        char* digits = coded + sizeof "\r\nRINGZOOM: cannot write to standard output: DOS error " - 1;
        for (int i = 0; i < 4; ++i) digits[i] = "0123456789ABCDEF"[(write_error_ >> (12 - 4 * i)) & 15];
        line = coded;
    }
    const std::size_t n = std::strlen(line);
    std::memcpy(transfer(), line, n);
    RealModeRegs regs;
    regs.eax = 0x4000;
    regs.ebx = 2;  // standard error
    regs.ecx = static_cast<std::uint32_t>(n);
    regs.ds = start_info().transfer_segment;
    real_mode_interrupt(0x21, regs);
    return ringzoom::final_status(demo_status, true);
}

bool MsdosServices::key_waiting() {
    RealModeRegs regs;
    regs.eax = 0x0B00;  // check standard input status: AL = FFh when a key waits
    const RealModeRegs out = real_mode_interrupt(0x21, regs);
    return (out.eax & 0xFF) != 0 || *linear<volatile std::uint8_t>(start_info().break_flag_linear) != 0;
}

}  // namespace ringzoom::dos
