// The DOS services the driver asks for: "cls" through the command
// interpreter, standard output in text mode, and the keyboard status test.
#pragma once

#include "driver/dos_services.hpp"

namespace ringzoom::dos {

class DosConsole final : public DosServices {
public:
    // EXEC of the program named by COMSPEC (else COMMAND.COM) with /C cls,
    // waited for; its result is ignored, as it always was.
    void clear_text_screen() override;
    // INT 21h AH=40h on handle 1, each line feed written as CR LF.
    void print(std::string_view text) override;
    // INT 21h AH=0Bh (the key stays in the buffer), or a Ctrl-C or
    // Ctrl-Break seen since the start: both end the demo like a key.
    bool key_waiting() override;
};

// The value of NAME in the DOS environment, or empty (for COMSPEC).
std::string_view environment_value(std::string_view name);

}  // namespace ringzoom::dos
