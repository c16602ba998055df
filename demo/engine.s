; The demo tune's NSF header and its music engine: init picks a song's order
; list and sets up the banks, play advances every stream by one tick (one
; call, 61.25 times a second in chiptape) and writes the sound registers.

.include "music.inc"

.import song1_order, song2_order, song3_order

SONG_COUNT = 3
; The player calls play every 720 output frames: 44100 / 720 = 61.25 Hz.
PLAY_MICROSECONDS = 16327

.segment "HEADER"
  .byte "NESM", $1A, $01
  .byte SONG_COUNT
  .byte 1                       ; starting song
  .addr $8000                   ; load address
  .addr init
  .addr play
title:
  .byte "chiptape demo"
  .res 32 - (* - title)
artist:
  .byte "the chiptape developers"
  .res 32 - (* - artist)
copyright:
  .byte "2026 the chiptape developers"
  .res 32 - (* - copyright)
  .word PLAY_MICROSECONDS       ; NTSC play period
  .byte 0, 1, 2, 3, 0, 0, 0, 0  ; bank for each 4 KB window
  .word PLAY_MICROSECONDS       ; PAL play period
  .byte 0                       ; NTSC
  .byte 0                       ; no expansion sound
  .byte 0, 0, 0, 0

.segment "ZEROPAGE"
stream:     .res 8   ; stream pointer per voice (voice x 2)
wait:       .res 4   ; ticks left of the current note or rest
done:       .res 4   ; the stream reached the end of its part
envelope:   .res 8   ; envelope start per voice (pulse 1, pulse 2, -, noise)
env_index:  .res 4
sounding:   .res 4   ; 0 after a rest: the envelope writes nothing
control:    .res 4   ; bits 4-7 of $4000 / $4004 / $400C: duty, constant volume
tri_linear: .res 1   ; $4008 for the triangle's notes
tri_length: .res 1   ; length index, bits 3-7 of $400B
order:      .res 2   ; the next entry of the order list
voice:      .res 1
note:       .res 1
pointer:    .res 2

.segment "CODE"

; Register offset from $4000 per voice.
register_offset:
  .byte 0, 4, 8, 12

bank_layout:
  .byte 0, 1, 2, 3, 0, 0, 0, 0

song_orders:
  .addr song1_order, song2_order, song3_order

; Pulse and noise instruments: bits 4-7 of the control register, envelope.
inst_control:
  .byte $30, $70, $B0, $F0, $30, $30, $30, $30
inst_envelope:
  .addr env_reed, env_organ, env_flute, env_pluck
  .addr env_kick, env_snare, env_hat, env_sweep

; Envelopes: one volume per tick; bit 7 marks the value that is then held.
; Starts at 15 after a held 11: a rise of 4, so every note restarts.
env_reed:  .byte 15, 14, 13, 12, 12, $80 | 11
; Level: a new note after another continues the sample (no rise of 4 or more).
env_organ: .byte $80 | 10
; Swells by 3 a tick, so a note tied to the last one does not restart it.
env_flute: .byte 4, 7, 10, 12, $80 | 13
; Starts at 15 after a tail of 5 or less: every note is plucked anew.
env_pluck: .byte 15, 14, 13, 12, 11, 11, 10, 10, 9, 9, 8, 8, 8, 7, 7, 7
           .byte 6, 6, 6, 6, 5, 5, 5, 5, $80 | 5
env_kick:  .byte 15, 13, 10, 7, 4, 2, $80 | 0
env_snare: .byte 13, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, $80 | 0
env_hat:   .byte 7, 4, 2, $80 | 0
env_sweep: .byte 9, 9, 8, 8, 7, 7, 6, 5, 4, 3, 2, 1, $80 | 0

; Triangle instruments: $4008 value (bit 7: held) and length index << 3.
tri_linear_values:
  .byte $80 | 127, 24, 60
tri_length_values:
  .byte 0, 8 << 3, 1 << 3

PERIOD_TABLES

; A = song number, counted from 0.
init:
  pha
  lda #0
  tax
@clear:
  sta $00, x
  inx
  bne @clear
  lda #$30                      ; constant volume, no length counting
  ldx #3
@controls:
  sta control, x
  dex
  bpl @controls
  ; Banks carry over from one song to the next, so every song sets them.
  ldx #7
@banks:
  lda bank_layout, x
  sta $5FF8, x
  dex
  bpl @banks
  lda #0
  sta $4015
  lda #$30
  sta $4000
  sta $4004
  sta $400C
  lda #$80
  sta $4008
  lda #$08                      ; sweep units off
  sta $4001
  sta $4005
  pla
  cmp #SONG_COUNT
  bcc @known
  lda #0
@known:
  asl a
  tax
  lda song_orders, x
  sta order
  lda song_orders + 1, x
  sta order + 1
  jmp start_part

play:
  lda #0
  sta voice
@voices:
  ldx voice
  lda done, x
  bne @next
  lda wait, x
  bne @next
  jsr read_stream
@next:
  inc voice
  lda voice
  cmp #4
  bne @voices
  lda done
  and done + 1
  and done + 2
  and done + 3
  beq @count
  jsr start_part
  jmp play
@count:
  ldx #3
@decrement:
  lda wait, x
  beq :+
  dec wait, x
: dex
  bpl @decrement
  ldx #0
  jsr envelope_tick
  ldx #1
  jsr envelope_tick
  ldx #3
  jmp envelope_tick

; Takes the order list's next entry: switches window 3 to its bank, sets
; $4015 and points the four streams at the part.
start_part:
  ldy #0
  lda (order), y
  cmp #$FF
  bne @part
  iny
  lda (order), y
  tax
  iny
  lda (order), y
  sta order + 1
  stx order
  jmp start_part
@part:
  sta $5FFB
  iny
  lda (order), y
  sta $4015
  ldx #0
@pointers:
  iny
  lda (order), y
  sta stream, x
  inx
  cpx #8
  bne @pointers
  lda #0
  ldx #3
@reset:
  sta wait, x
  sta done, x
  dex
  bpl @reset
  clc
  lda order
  adc #10
  sta order
  bcc :+
  inc order + 1
: rts

; Next byte of the stream of voice X / 2 into A; X is kept.
fetch:
  lda (stream, x)
  inc stream, x
  bne :+
  inc stream + 1, x
: rts

; Reads the stream of voice X until a note or rest sets its wait.
read_stream:
  txa
  asl a
  tax
@command:
  jsr fetch
  cmp #CMD_REST
  bcc @note
  beq @rest
  cmp #CMD_INST
  beq @instrument
  cmp #CMD_MASK
  beq @mask
  ldy voice
  lda #1
  sta done, y
  rts
@mask:
  jsr fetch
  sta $4015
  jmp @command
@instrument:
  jsr fetch
  jsr set_instrument
  jmp @command
@rest:
  jsr fetch
  ldy voice
  sta wait, y
  jmp rest
@note:
  sta note
  jsr fetch
  ldy voice
  sta wait, y
  jmp note_on

; Instrument A for the current voice; X is kept.
set_instrument:
  stx pointer
  ldy voice
  cpy #2
  beq @triangle
  tax
  lda inst_control, x
  sta control, y
  txa
  asl a
  tax
  tya
  asl a
  tay
  lda inst_envelope, x
  sta envelope, y
  lda inst_envelope + 1, x
  sta envelope + 1, y
  ldx pointer
  rts
@triangle:
  tax
  lda tri_linear_values, x
  sta tri_linear
  lda tri_length_values, x
  sta tri_length
  ldx pointer
  rts

; Starts the current voice's note.
note_on:
  ldy voice
  cpy #2
  beq @triangle
  lda #0
  sta env_index, y
  lda #1
  sta sounding, y
  cpy #3
  beq @noise
  ldx note
  lda register_offset, y
  tay
  lda period_lo, x
  sta $4002, y
  lda period_hi, x
  ora #$08                      ; a length for the console's counter
  sta $4003, y
  rts
@noise:
  lda note
  sta $400E
  lda #$08
  sta $400F
  rts
@triangle:
  lda tri_linear
  sta $4008
  ldx note
  lda period_lo, x
  sta $400A
  lda period_hi, x
  ora tri_length
  sta $400B
  rts

; Ends the current voice's note: volume 0 returns a pulse or the noise
; voice to its sample start; the triangle falls silent with linear 0.
rest:
  ldy voice
  cpy #2
  beq @triangle
  lda #0
  sta sounding, y
  lda control, y
  ldx register_offset, y
  sta $4000, x
  rts
@triangle:
  lda #$80
  sta $4008
  rts

; One envelope step of voice X (0, 1 or 3).
envelope_tick:
  lda sounding, x
  beq @silent
  txa
  asl a
  tay
  lda envelope, y
  sta pointer
  lda envelope + 1, y
  sta pointer + 1
  ldy env_index, x
  lda (pointer), y
  bmi @hold
  inc env_index, x
@hold:
  and #$0F
  ora control, x
  ldy register_offset, x
  sta $4000, y
@silent:
  rts

unused_vector:
  rti

.segment "VECTORS"
  .addr unused_vector, init, unused_vector
