; Seven songs whose lengths the length search must find, each on pulse 1 with
; the tick (the play calls counted) as its period's low byte:
;   1 loop:     ticks 1-249, then back to tick 100: an intro of 100 play
;               calls and a loop of 150, in the machine's state.
;   2 counter:  song 1 with a 16-bit counter in RAM that never repeats, so
;               only the writes loop (the same intro and loop).
;   3 fading:   61 notes, then every voice off from play call 62 on; the
;               counter keeps the state changing.
;   4 held:     61 notes, then nothing changes: the last note holds.
;   5 sweep:    the counter's two bytes written every call, its low byte as
;               pulse 1's period and its high byte to pulse 2, which is never
;               heard: the state and the writes never repeat, what is heard
;               every 256 calls (a near loop).
;   6 late:     song 1, silent (volume 0) for its first 30 calls.
;   7 resting:  song 1, silent from tick 40 to tick 239 (3.3 s): a rest
;               that lasts long enough to end a song, but sound returns.
.include "nsf_header.inc"
NSF_HEADER 7, $8000, init, play, "lengths", 0, 0, 0, 0, 0, 0, 0, 0

INTRO    = 100
LOOP     = 150
SOUNDING = 61
QUIET    = 31
REST     = 40
RESUME   = 240

tick    = $00
counter = $01           ; two bytes
song    = $03

.segment "CODE"
init:   sta song
        lda #0
        sta tick
        sta counter
        sta counter + 1
        lda #$0F
        sta SOUND_ENABLE
        rts

; Jumps to the song's routine; each returns to the driver.
play:   lda song
        asl a
        tax
        lda songs + 1, x
        pha
        lda songs, x
        pha
        rts

songs:  .word loop_song - 1, counter_song - 1, fading_song - 1
        .word held_song - 1, endless_song - 1, late_song - 1
        .word resting_song - 1

; The tick moves on, back to INTRO after INTRO + LOOP calls.
advance:
        inc tick
        lda tick
        cmp #INTRO + LOOP
        bne :+
        lda #INTRO
        sta tick
:       rts

; Pulse 1 at full volume on the tick. Carry is cleared so that every call
; that plays leaves the same flags.
note:   lda #$BF
        sta PULSE1_CONTROL
        lda tick
        sta PULSE1_LOW
        lda #$01
        sta PULSE1_HIGH
        clc
        rts

count:  inc counter
        bne :+
        inc counter + 1
:       rts

loop_song:
        jsr advance
        jmp note

counter_song:
        jsr count
        jsr advance
        jmp note

fading_song:
        jsr count
        lda tick
        cmp #SOUNDING
        bcs @off
        inc tick
        jmp note
@off:   lda #0
        sta SOUND_ENABLE
        rts

held_song:
        lda tick
        cmp #SOUNDING
        bcs @held
        inc tick
        jmp note
@held:  rts

endless_song:
        jsr count
        lda #$BF
        sta PULSE1_CONTROL
        lda counter
        sta PULSE1_LOW
        lda counter + 1
        sta PULSE2_LOW
        rts

late_song:
        jsr advance
        lda tick
        cmp #QUIET
        bcs @play
        lda #$B0                ; volume 0
        sta PULSE1_CONTROL
        rts
@play:  jmp note

resting_song:
        jsr advance
        lda tick
        cmp #REST
        bcc @play
        cmp #RESUME
        bcs @play
        lda #$B0                ; volume 0
        sta PULSE1_CONTROL
        rts
@play:  jmp note
