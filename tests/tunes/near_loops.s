; Songs whose music loops while nothing repeats exactly, after the engines
; that run their vibrato and envelopes on counters of their own. Each plays
; an intro of 8 notes, then a phrase of 32 notes for ever, a note every 15
; play calls (the phrase 480 calls), the melody on pulse 1 and a bass on the
; triangle:
;   1 vibrato:  a slow vibrato on the melody (97 calls a cycle, up to 3 period
;               units) and a volume envelope of 11 calls (15 down to 10), both
;               running on without regard to the notes: the machine's state
;               repeats only after 480 x 97 x 11 calls.
;   2 counter:  no vibrato; a tremolo of 23 calls (volume 12-14) and a 16-bit
;               counter in RAM, so the state never repeats and the writes only
;               after 480 x 23 calls.
;   3 buildup:  the vibrato of song 1; the phrase three times as it is, twice
;               with a drum on every other note, then for ever with pulse 2
;               an octave above the bass as well: a loop of 480 calls after an
;               intro of 1 + 120 + 5 x 480 calls, which resembles its start for
;               three passes.
;   4 endless:  pulse 1's period from a 16-bit shift register stepped every
;               call: nothing heard repeats within the cap.
.include "nsf_header.inc"
NSF_HEADER 4, $8000, init, play, "near loops", 0, 0, 0, 0, 0, 0, 0, 0

NOTE_CALLS   = 15
INTRO_NOTES  = 8
PHRASE_NOTES = 32
VIB_CALLS    = 97
ENV_CALLS    = 11
TREM_CALLS   = 23
DRUM_PASSES  = 3           ; the pass from which the drum plays
HARMONY_PASSES = 5         ; the pass from which pulse 2 plays

song    = $00
timer   = $01           ; calls left in the note
index   = $02           ; the note within the intro or the phrase
section = $03           ; 0: the intro, 1: the phrase
vib     = $04
env     = $05
trem    = $06
counter = $07           ; two bytes
note    = $09           ; two bytes: the melody's period
bass    = $0B           ; two bytes: the bass's period
pass    = $0D           ; passes of the phrase begun, less one
drum    = $0E           ; the drum's volume
period  = $0F           ; two bytes: the melody's period with the vibrato

.segment "CODE"
init:   sta song
        lda #0
        ldx #$1F
:       sta $00,x
        dex
        bne :-
        lda #1
        sta timer
        lda #$FF
        sta pass
        lda #$0F
        sta SOUND_ENABLE
        lda #$FF                ; the triangle sounds until told otherwise
        sta TRIANGLE_LINEAR
        lda #$AC                ; a seed for the shift register
        sta counter
        rts

play:   lda song
        cmp #3
        bne :+
        jmp endless
:       jsr next_note
        jsr step_counters
        lda song
        cmp #1
        beq @tremolo
        jsr vibrato
        lda env
        lsr a
        eor #$0F                ; 15 down to 10
        jmp @melody
@tremolo:
        lda note
        sta period
        lda note + 1
        sta period + 1
        lda trem
        lsr a
        lsr a
        lsr a
        clc
        adc #12
@melody:
        ora #$B0                ; duty 2, constant volume
        sta PULSE1_CONTROL
        lda period
        sta PULSE1_LOW
        lda period + 1
        sta PULSE1_HIGH
        lda bass
        sta TRIANGLE_LOW
        lda bass + 1
        sta TRIANGLE_HIGH
        lda song
        cmp #2
        bne @done
        jsr drums
        jsr harmony
@done:  rts

; Moves to the next note once the note's calls are over.
next_note:
        dec timer
        bne @held
        lda #NOTE_CALLS
        sta timer
        ldx index
        lda section
        bne @phrase
        lda intro_lo, x
        sta note
        lda intro_hi, x
        sta note + 1
        lda intro_bass_lo, x
        sta bass
        lda intro_bass_hi, x
        sta bass + 1
        inx
        cpx #INTRO_NOTES
        bne @store
        inc section
        ldx #0
        jmp @store
@phrase:
        cpx #0
        bne :+
        inc pass
:       lda phrase_lo, x
        sta note
        lda phrase_hi, x
        sta note + 1
        lda phrase_bass_lo, x
        sta bass
        lda phrase_bass_hi, x
        sta bass + 1
        ; the drum on every other note, from its pass on
        txa
        and #1
        bne :+
        lda pass
        cmp #DRUM_PASSES
        bcc :+
        lda #15
        sta drum
:       inx
        cpx #PHRASE_NOTES
        bne @store
        ldx #0
@store: stx index
@held:  rts

; The vibrato, envelope and tremolo counters, and the 16-bit counter.
step_counters:
        inc counter
        bne :+
        inc counter + 1
:       inc vib
        lda vib
        cmp #VIB_CALLS
        bne :+
        lda #0
        sta vib
:       inc env
        lda env
        cmp #ENV_CALLS
        bne :+
        lda #0
        sta env
:       inc trem
        lda trem
        cmp #TREM_CALLS
        bne :+
        lda #0
        sta trem
:       rts

; period = note + a triangle wave of 0-3 over the vibrato's cycle.
vibrato:
        lda vib
        cmp #VIB_CALLS / 2 + 1
        bcc :+
        lda #VIB_CALLS
        sec
        sbc vib
:       lsr a
        lsr a
        lsr a
        lsr a
        clc
        adc note
        sta period
        lda note + 1
        adc #0
        sta period + 1
        rts

; The noise, falling 3 volume steps a call after each hit.
drums:  lda drum
        ora #$30
        sta NOISE_VOLUME
        lda #4
        sta NOISE_PERIOD
        lda drum
        beq :+
        sec
        sbc #3
        sta drum
:       rts

; Pulse 2 an octave above the bass, from its pass on.
harmony:
        lda pass
        cmp #HARMONY_PASSES
        bcc @quiet
        lda #$BA
        sta PULSE2_CONTROL
        lda bass
        sta PULSE2_LOW
        lda bass + 1
        sta PULSE2_HIGH
        rts
@quiet: lda #$B0
        sta PULSE2_CONTROL
        rts

; A 16-bit Galois shift register (taps $B4), a period of 65535 calls.
endless:
        lsr counter + 1
        ror counter
        bcc :+
        lda counter + 1
        eor #$B4
        sta counter + 1
:       lda #$BF
        sta PULSE1_CONTROL
        lda counter
        sta PULSE1_LOW
        lda counter + 1
        and #7
        sta PULSE1_HIGH
        rts

intro_lo: .byte $D5, $BD, $A9, $9F, $8E, $9F, $A9, $BD
intro_hi: .byte $00, $00, $00, $00, $00, $00, $00, $00
phrase_lo: .byte $D5, $A9, $8E, $A9, $BD, $9F, $7E, $9F, $A9, $8E, $6A, $8E, $9F, $BD, $E1, $BD, $D5, $A9, $8E, $6A, $70, $8E, $A9, $8E, $9F, $7E, $6A, $7E, $8E, $BD, $E1, $1C
phrase_hi: .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $01
intro_bass_lo: .byte $FB, $FB, $FB, $FB, $C4, $C4, $C4, $C4
intro_bass_hi: .byte $01, $01, $01, $01, $01, $01, $01, $01
phrase_bass_lo: .byte $AB, $AB, $AB, $AB, $7C, $7C, $7C, $7C, $52, $52, $52, $52, $3F, $3F, $3F, $3F, $AB, $AB, $AB, $AB, $52, $52, $52, $52, $3F, $3F, $3F, $3F, $3A, $3A, $3A, $3A
phrase_bass_hi: .byte $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $02, $02, $02, $02
