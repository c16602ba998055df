; Decaying notes: pulse 1 (envelope period 3) and the noise (period 1), both
; with constant volume clear and a long length, set once by init; play does
; nothing. Song 1 decays to 0 and stays there; song 2 sets the loop bit (which
; also holds the length counters), so the decay starts over from 15.
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "envelope", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   tax                     ; X: the song
        lda #$0F
        sta SOUND_ENABLE
        lda pulse_control,x
        sta PULSE1_CONTROL
        lda #$08                ; sweep off, negate: every period sounds
        sta PULSE1_SWEEP
        lda #$FD
        sta PULSE1_LOW
        lda #$08                ; length index 1 (254 half frames), t high 0
        sta PULSE1_HIGH
        lda noise_control,x
        sta NOISE_VOLUME
        lda #$05
        sta NOISE_PERIOD
        lda #$08
        sta NOISE_LENGTH
play:   rts

pulse_control: .byte $83, $A3   ; duty 2, decay with period 3; the second loops
noise_control: .byte $01, $21   ; decay with period 1; the second loops
