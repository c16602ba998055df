; Notes whose every start, end, pitch and loudness is known, for the MIDI
; file and the piano roll. Each song is a list of register writes: init
; makes the first, and each play call the ones due then. Every note the
; tests expect starts with a fourth-register write and ends with a volume
; of 0 or an enable cleared, so both sets of rules see the same notes.
;   1 notes:  pulse 1 A4 (t 253, loudness 15 then 6 from call 5) calls 0-10,
;             E5 (t 169, loudness 8) 15-25, B5 (t 113, duty 0) 30-40; pulse 2
;             t 300 calls 0-8 and again (restarted) 8-16; the triangle A3
;             (t 253) calls 0-20.
;   2 slide:  pulse 2 from t 416 down by 4 each call to t 296 at call 30,
;             silent from call 31.
;   3 drums:  the noise at period 2 (calls 0-4), 6 at loudness 10 (8-12),
;             13 (16-20) and 4 in short mode (24-28); DPCM samples of 17
;             bytes from $C000 at call 2 and from $C040 at call 40.
;   4 held:   pulse 1 at t 0, pulse 2 at t 5 and the triangle at t 0 and 1,
;             all at full volume and enabled: nothing a console sounds.
.include "nsf_header.inc"
NSF_HEADER 4, $8000, init, play, "midi notes", 0, 0, 0, 0, 0, 0, 0, 0

pointer = $00           ; two bytes: the next write
wait    = $02           ; play calls before it
ended   = $03

END = $FF

; One write: register $4000 + reg, then the play calls before the next
; write (0: in the same call; END: none follows).
.macro W reg, value, delay
  .byte reg, value, delay
.endmacro

.segment "CODE"
init:   asl a
        tax
        lda songs, x
        sta pointer
        lda songs + 1, x
        sta pointer + 1
        lda #0
        sta wait
        sta ended
; A call with writes due makes them; any other counts one call off the wait.
play:   lda ended
        bne done
        lda wait
        beq next
        dec wait
        rts
next:   ldy #0
        lda (pointer), y
        tax
        iny
        lda (pointer), y
        sta $4000, x
        iny
        lda (pointer), y
        sta wait
        lda pointer
        clc
        adc #3
        sta pointer
        bcc :+
        inc pointer + 1
:       lda wait
        cmp #END
        beq stop
        cmp #0
        beq next
        dec wait                ; this call was the first of the delay
        rts
stop:   sta ended
done:   rts

songs:  .word notes, slide, drums, held

notes:  W $15, $0F, 0
        W $00, $BF, 0           ; pulse 1: duty 2, constant loudness 15
        W $02, <253, 0
        W $03, >253, 0
        W $04, $7F, 0           ; pulse 2: duty 1
        W $06, <300, 0
        W $07, >300, 0
        W $08, $FF, 0           ; the triangle held by its control bit
        W $0A, <253, 0
        W $0B, >253, 5
        W $00, $B6, 3           ; call 5: loudness 6
        W $04, $70, 0           ; call 8: pulse 2 again
        W $04, $7F, 0
        W $07, >300, 2
        W $00, $B0, 5           ; call 10
        W $15, $0F, 0           ; call 15
        W $00, $B8, 0
        W $02, <169, 0
        W $03, >169, 1
        W $04, $70, 4           ; call 16
        W $15, $0B, 5           ; call 20: the triangle off
        W $00, $B0, 5           ; call 25
        W $00, $3F, 0           ; call 30: duty 0
        W $02, <113, 0
        W $03, >113, 10
        W $15, $0A, END         ; call 40: pulse 1 off

slide:  W $15, $0F, 0
        W $04, $7F, 0
        W $06, <416, 0
        W $07, >416, 1
        .repeat 30, i
        W $06, <(416 - 4 * (i + 1)), 1
        .endrepeat
        W $04, $70, END         ; call 31

drums:  W $15, $0F, 0
        W $0E, $02, 0
        W $0C, $3F, 0
        W $0F, $08, 2
        W $10, $00, 0           ; call 2: 17 bytes from $C000
        W $12, $00, 0
        W $13, $01, 0
        W $15, $1F, 2
        W $0C, $30, 4           ; call 4
        W $0E, $06, 0           ; call 8
        W $0C, $3A, 0
        W $0F, $08, 4
        W $0C, $30, 4           ; call 12
        W $0E, $0D, 0           ; call 16
        W $0C, $3F, 0
        W $0F, $08, 4
        W $0C, $30, 4           ; call 20
        W $0E, $84, 0           ; call 24
        W $0C, $3F, 0
        W $0F, $08, 4
        W $0C, $30, 12          ; call 28
        W $12, $01, 0           ; call 40: 17 bytes from $C040
        W $15, $1F, END

held:   W $15, $0F, 0
        W $00, $BF, 0
        W $02, 0, 0
        W $03, 0, 0
        W $04, $BF, 0
        W $06, 5, 0
        W $07, 0, 0
        W $08, $FF, 0
        W $0A, 0, 0
        W $0B, 0, 30
        W $0A, 1, END           ; call 30
