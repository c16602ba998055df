; Notes cut by their length counters: every voice at constant volume 15 with
; lengths of 2 (pulse 1), 10 (pulse 2), 6 (triangle) and 4 (noise) half
; frames, set once by init; the triangle's linear counter is at its longest
; (127 quarter frames), so its length ends it first. Song 2 sets every halt
; flag, so the same lengths never run down.
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "length counter", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   tax                     ; X: the song
        lda #$0F
        sta SOUND_ENABLE
        lda pulse_control,x
        sta PULSE1_CONTROL
        sta PULSE2_CONTROL
        lda #$08
        sta PULSE1_SWEEP
        sta PULSE2_SWEEP
        lda #$FD
        sta PULSE1_LOW
        sta PULSE2_LOW
        sta TRIANGLE_LOW
        lda #$18                ; length index 3: 2
        sta PULSE1_HIGH
        lda #$00                ; length index 0: 10
        sta PULSE2_HIGH
        lda triangle_control,x
        sta TRIANGLE_LINEAR
        lda #$38                ; length index 7: 6
        sta TRIANGLE_HIGH
        lda noise_control,x
        sta NOISE_VOLUME
        lda #$05
        sta NOISE_PERIOD
        lda #$28                ; length index 5: 4
        sta NOISE_LENGTH
play:   rts

pulse_control:    .byte $1F, $3F  ; duty 0, constant volume 15; the second halts
triangle_control: .byte $7F, $FF  ; linear reload 127; the second halts
noise_control:    .byte $1F, $3F
