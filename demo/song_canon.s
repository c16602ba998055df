; Song 2: "Frère Jacques" as a canon. Pulse 2 enters two bars after pulse 1
; and both go through all four duties (pluck, organ, reed, flute, each pass
; in a new colour). The triangle plays counted notes that end by themselves;
; near the end $4015 drops pulse 1 so pulse 2 finishes alone and then pulse 2
; for the last eighth, while the noise sweeps down through every period.

.include "music.inc"

.export song2_order

Q = 20
E = Q / 2
H = Q * 2
W = Q * 4

.segment "SONG2"

song2_order:
  PART 3, $0F, leader, follower, bass, drums
  ORDER_LOOP song2_order

; One pass of the round: eight bars.
.macro ROUND
  .repeat 2
    N G4, Q
    N A4, Q
    N B4, Q
    N G4, Q
  .endrepeat
  .repeat 2
    N B4, Q
    N C5, Q
    N D5, H
  .endrepeat
  .repeat 2
    N D5, E
    N E5, E
    N D5, E
    N C5, E
    N B4, Q
    N G4, Q
  .endrepeat
  .repeat 2
    N G4, Q
    N D4, Q
    N G4, H
  .endrepeat
.endmacro

leader:
  INST INST_PLUCK
  ROUND
  INST INST_ORGAN
  ROUND
  INST INST_REED
  ROUND
  INST INST_FLUTE
  ROUND
  R W
  R W
  PART_END

follower:
  R W
  R W
  INST INST_FLUTE
  ROUND
  INST INST_PLUCK
  ROUND
  INST INST_ORGAN
  ROUND
  INST INST_REED
  ROUND
  PART_END

; Counted notes: each one's length comes from $4008 and $400B.
bass:
  INST TRI_SHORT
  .repeat 32
    N G3, Q
    N D4, Q
    N G3, Q
    N D4, Q
  .endrepeat
  INST TRI_LONG
  N G3, H
  N D4, H
  N G3, W
  PART_END

.macro BEAT
  KICK E
  HAT E
  SNARE E
  HAT E
  KICK E
  HAT E
  SNARE E
  HAT E
.endmacro

drums:
  .repeat 32
    BEAT
  .endrepeat
  MASK $0E
  INST INST_SWEEP
  .repeat 15, step
    N 15 - step, E
  .endrepeat
  MASK $0C
  N 0, E
  PART_END
