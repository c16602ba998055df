; Songs whose music ends in a silence that the machine's state would hide.
; Each plays 180 play calls of notes on both pulses (a note every 15 calls),
; then writes volume 15 and period 0 to both pulses on every call: under the
; default rules a pulse at period 0 holds its sample's first value, a level
; and not a sound.
;   1 zero:     nothing else changes: the state repeats at once.
;   2 counted:  an 8-bit counter in RAM runs 0-63 for ever, so the state
;               loops every 64 calls (just over a second) after the music.
;   3 held:     the pulses keep the last note's period (volume 0 on pulse 2,
;               15 on pulse 1 at period 0 only from call 181 on): as song 1,
;               with pulse 2 falling silent by its volume.
.include "nsf_header.inc"
NSF_HEADER 3, $8000, init, play, "endings", 0, 0, 0, 0, 0, 0, 0, 0

MUSIC_CALLS = 180
NOTE_CALLS  = 15

song    = $00
calls   = $01           ; two bytes
counter = $03

.segment "CODE"
init:   sta song
        lda #0
        sta calls
        sta calls + 1
        sta counter
        lda #$03
        sta SOUND_ENABLE
        rts

play:   lda song
        cmp #1
        bne :+
        inc counter
        lda counter
        and #63
        sta counter
:       lda calls + 1
        bne ended
        lda calls
        cmp #MUSIC_CALLS
        bcs ended
        inc calls
        ; note = calls / NOTE_CALLS, as a period from the table
        ldx #0
        sec
:       sbc #NOTE_CALLS
        bcc :+
        inx
        jmp :-
:       lda #$BF
        sta PULSE1_CONTROL
        lda #$B8
        sta PULSE2_CONTROL
        lda notes, x
        sta PULSE1_LOW
        sta PULSE2_LOW
        lda #0
        sta PULSE1_HIGH
        lda #1
        sta PULSE2_HIGH
        rts

ended:  lda #$BF
        sta PULSE1_CONTROL
        lda #0
        sta PULSE1_LOW
        sta PULSE1_HIGH
        lda song
        cmp #2
        beq @held
        lda #$BF
        sta PULSE2_CONTROL
        lda #0
        sta PULSE2_LOW
        sta PULSE2_HIGH
        rts
@held:  lda #$B0
        sta PULSE2_CONTROL
        rts

notes:  .byte $D5, $BD, $A9, $9F, $8E, $7E, $70, $6A, $70, $7E, $8E, $9F, $A9
