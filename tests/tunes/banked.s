; A banked tune whose notes live in two banks that take turns in the
; window at $9000: every sixteenth play call flips the window between
; bank 1 and bank 2 through $5FF9, and each call plays the window's notes.
; Song 1 starts on bank 2. The first byte of each bank is its number.
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "banked", 0, 1, 0, 0, 0, 0, 0, 0

frame = $00
note  = $01

bank_number = $9000
bank_notes  = $9001

.segment "CODE"
init:   cmp #1
        bne keep
        lda #2
        sta BANK_WINDOW_1
keep:   lda #0
        sta frame
        sta note
        lda #$05                ; pulse 1 and triangle
        sta SOUND_ENABLE
        rts

play:   inc frame
        lda frame
        and #15
        bne same_bank
        lda bank_number
        eor #3                  ; 1 <-> 2
        sta BANK_WINDOW_1
same_bank:
        lda frame
        and #3
        bne done
        lda note
        clc
        adc #2
        and #7
        sta note
        tax
        lda #$BF
        sta PULSE1_CONTROL
        lda bank_notes,x
        sta PULSE1_LOW
        lda bank_notes+1,x
        sta PULSE1_HIGH
        lda #$FF
        sta TRIANGLE_LINEAR
        lda bank_notes,x
        sta TRIANGLE_LOW
        lda bank_notes+1,x
        ora #$08
        sta TRIANGLE_HIGH
done:   rts

; Low, high byte pairs.
.segment "BANK1"
        .byte 1
        .byte $AB, $01, $53, $01, $1D, $01, $D5, $00    ; C4 E4 G4 C5

.segment "BANK2"
        .byte 2
        .byte $7C, $01, $40, $01, $FD, $00, $BD, $00    ; D4 F4 A4 D5
