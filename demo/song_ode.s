; Song 1: Beethoven's "Ode to Joy" melody. Two bars of triangle and noise
; alone (the pulse voices switched off through $4015), then the tune: flute
; over organ arpeggios, then reed over plucked ones. The bass holds its
; notes, and drops out for half a bar through $4015; the intro's noise climbs
; through all sixteen periods.

.include "music.inc"

.export song1_order

Q = 30          ; ticks per quarter note
E = Q / 2
H = Q * 2
W = Q * 4

.segment "SONG1"

song1_order:
  PART 3, $0C, rest_intro, rest_intro, bass_intro, noise_intro
  PART 3, $0F, melody, harmony, bass, drums
  ORDER_LOOP song1_order

rest_intro:
  R W
  R W
  PART_END

bass_intro:
  INST TRI_HELD
  N C4, W
  N G3, W
  PART_END

noise_intro:
  INST INST_SWEEP
  .repeat 16, period
    N period, E
  .endrepeat
  PART_END

; A phrase of four bars; the last note is shortened to breathe.
.macro PHRASE_A
  N E5, Q
  N E5, Q
  N F5, Q
  N G5, Q
  N G5, Q
  N F5, Q
  N E5, Q
  N D5, Q
  N C5, Q
  N C5, Q
  N D5, Q
  N E5, Q
.endmacro

melody:
  INST INST_FLUTE
  PHRASE_A
  N E5, Q + E
  N D5, E
  N D5, H - E
  R E
  PHRASE_A
  N D5, Q + E
  N C5, E
  N C5, H - E
  R E
  INST INST_REED
  N D5, Q
  N D5, Q
  N E5, Q
  N C5, Q
  N D5, Q
  N E5, E
  N F5, E
  N E5, Q
  N C5, Q
  N D5, Q
  N E5, E
  N F5, E
  N E5, Q
  N D5, Q
  N C5, Q
  N D5, Q
  N G4, H - E
  R E
  PHRASE_A
  N D5, Q + E
  N C5, E
  N C5, H
  PART_END

; Arpeggios, one bar each: on C, on G, and half a bar of each.
.macro ARP_C
  N C4, Q
  N E4, Q
  N G4, Q
  N E4, Q
.endmacro
.macro ARP_G
  N B3, Q
  N D4, Q
  N G4, Q
  N D4, Q
.endmacro
.macro ARP_GC
  N B3, Q
  N D4, Q
  N C4, Q
  N E4, Q
.endmacro
.macro ARP_CG
  N C4, Q
  N E4, Q
  N B3, Q
  N D4, Q
.endmacro

harmony:
  INST INST_ORGAN
  ARP_C
  ARP_G
  ARP_C
  ARP_G
  ARP_C
  ARP_G
  ARP_C
  ARP_GC
  INST INST_PLUCK
  ARP_G
  ARP_GC
  ARP_GC
  ARP_CG
  ARP_C
  ARP_G
  ARP_C
  ARP_GC
  PART_END

; Bass roots, two held half notes a bar (the triangle sounds an octave
; below the note named).
.macro BASS_BAR first, second
  N first, H
  N second, H
.endmacro

bass:
  INST TRI_HELD
  BASS_BAR C4, C4
  BASS_BAR G3, G3
  BASS_BAR C4, C4
  BASS_BAR G3, G3
  BASS_BAR C4, C4
  BASS_BAR G3, G3
  BASS_BAR C4, C4
  BASS_BAR G3, C4
  BASS_BAR G3, G3
  BASS_BAR G3, C4
  BASS_BAR G3, C4
  ; The bass drops out through $4015 for the second half of the bar.
  N C4, H
  MASK $0B
  N G3, H
  MASK $0F
  BASS_BAR C4, C4
  BASS_BAR G3, G3
  BASS_BAR C4, C4
  N G3, H
  N C4, H - E
  R E
  PART_END

.macro BEAT
  KICK Q
  HAT Q
  SNARE Q
  HAT Q
.endmacro
; The last bar of a phrase: eighths on the snare rising through the periods.
.macro FILL
  KICK Q
  HAT Q
  INST INST_SNARE
  N 8, E
  N 10, E
  N 12, E
  N 15, E
.endmacro

drums:
  .repeat 3
    BEAT
    BEAT
    BEAT
    FILL
  .endrepeat
  BEAT
  BEAT
  BEAT
  KICK Q
  HAT Q
  KICK H
  PART_END
