// The DOS services the driver asks for: "cls" through the command
// interpreter, standard output in text mode, and the keyboard status test.
#pragma once

#include "driver/dos_services.hpp"

namespace ringzoom::dos {

class MsdosServices final : public DosServices {
public:
    // EXEC of the program named by COMSPEC (else COMMAND.COM) with /C cls,
    // waited for; its result is ignored, as it always was.
    void clear_text_screen() override;
    // The same for any command (a test program runs MEM this way).
    void run_command(std::string_view command);
    // INT 21h AH=40h on handle 1, each line feed written as CR LF. A write
    // DOS fails (a full disk; a critical error, which the stub's INT 24h
    // handler fails rather than aborting the program) is remembered.
    void print(std::string_view text) override;
    // INT 21h AH=0Bh (the key stays in the buffer), or a Ctrl-C or
    // Ctrl-Break seen since the start: both end the demo like a key.
    bool key_waiting() override;

    // The demo's status; when standard output could not be written, that
    // said on standard error (handle 2), and 1 instead of a success.
    int final_status(int demo_status);

private:
    std::uint16_t write_error_ = 0;  // DOS's error code, or 0xFFFF: fewer bytes written
};

// The value of NAME in the DOS environment, or empty (for COMSPEC).
std::string_view environment_value(std::string_view name);

}  // namespace ringzoom::dos
