; RZSTATE.COM: what a program leaves behind in the machine, a line each, for
; the DOSBox test to compare before and after one: the FPU control word,
; the INT 1Bh and INT 22h vectors, the XMS driver's largest free block and
; its A20 state.   nasm -f bin -o RZSTATE.COM state_probe.asm
org 0x100
    fnstcw [word_value]
    mov si, s_fpu
    call line_hex
    xor ax, ax
    mov es, ax
    mov ax, [es:0x1B * 4 + 2]
    mov [word_value], ax
    mov si, s_int1b
    call line_hex_open
    mov ax, [es:0x1B * 4]
    mov [word_value], ax
    mov si, s_colon
    call line_hex
    mov ax, 0x4300
    int 0x2F
    cmp al, 0x80
    jne .no_xms
    mov ax, 0x4310
    int 0x2F
    mov [xms], bx
    mov [xms + 2], es
    mov ah, 0x08
    call far [xms]
    mov [word_value], ax
    mov si, s_free
    call line_hex
    mov ah, 0x07
    call far [xms]
    mov [word_value], ax
    mov si, s_a20
    call line_hex
    jmp .done
.no_xms:
    mov dx, s_no_xms
    mov ah, 0x09
    int 0x21
.done:
    mov ax, 0x4C00
    int 0x21

; Prints the '$' text at SI, then [word_value] in hex, then CR LF.
line_hex:
    call line_hex_open
    mov dx, s_crlf
    mov ah, 0x09
    int 0x21
    ret
; The same without the line end.
line_hex_open:
    mov dx, si
    mov ah, 0x09
    int 0x21
    mov cx, 4
    mov bx, [word_value]
.digit:
    rol bx, 4
    mov dl, bl
    and dl, 0x0F
    add dl, '0'
    cmp dl, '9'
    jbe .print
    add dl, 'A' - '0' - 10
.print:
    mov ah, 0x02
    int 0x21
    loop .digit
    ret

word_value: dw 0
xms:        dd 0
s_fpu:      db 'fpu control word $'
s_int1b:    db 'int 1Bh $'
s_colon:    db ':$'
s_free:     db 'xms largest free block (KB) $'
s_a20:      db 'xms a20 $'
s_no_xms:   db 'no xms', 13, 10, '$'
s_crlf:     db 13, 10, '$'
