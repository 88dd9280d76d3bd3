"""Elvarn's 13 clips, keyed pose to pose (used by make-character.py; see character_rig.py for
what the channels mean). World places (Blender axes, the engine's x is -x here and its z is -y):
the chair's seat centre is at (0.35, -0.05), the table's at (-0.45, -0.10), the portal at y = 0.9.
"""
import math

from character_rig import Clip, Rig  # noqa: F401  (Rig is re-exported for make-character.py)

# -- places and base poses ------------------------------------------------------------------

SEAT = (0.24, -0.05, 0.0, -90.0)  # on the chair, facing the table (world -X)
ORIGIN = (0.0, 0.0, 0.0, 0.0)


def both(name, left, right=None):
    """The same (mirrored) rotation on both sides."""
    return {name + ".L": left, name + ".R": right if right is not None else left}


def hands(left, right=None):
    right = right if right is not None else (-left[0], left[1], left[2])
    return {"ik.hand.L": left, "ik.hand.R": right}


def poles(left, right=None):
    right = right if right is not None else (-left[0], left[1], left[2])
    return {"pole.hand.L": left, "pole.hand.R": right}


def merge(*dicts):
    out = {}
    for d in dicts:
        out.update(d)
    return out


STAND = merge(
    {"root": ORIGIN, "hips_pos": (0, 0, 0), "hips": (0, 0, 0), "spine": (0, 0, 0), "chest": (0, 0, 0),
     "neck": (0, 0, 0), "head": (0, 0, 0), "smile": 0.25, "mouth_open": 0.0, "eyes_closed": 0.0},
    hands((0.27, -0.05, 0.43)), poles((0.6, 0.8, -0.4)),
    both("shoulder", (0, 0, 0)), both("hand", (0, 0, 0)), both("ear", (0, 0, 0)),
    {"ik.foot.L": (0.095, 0.005, 0.07), "ik.foot.R": (-0.095, 0.005, 0.07)},
    {"tail.1": (0, 0, 0), "tail.2": (0, 0, 0), "tail.3": (0, 0, 0)},
    {"hand_head.L": 0.0, "hand_head.R": 0.0, "hand_world.L": 0.0, "hand_world.R": 0.0,
     "hik.hand.L": (0.11, -0.29, 0.85), "hik.hand.R": (-0.11, -0.29, 0.85)},
)

SEATED_LEGS = {"ik.foot.L": (0.10, -0.17, 0.39), "ik.foot.R": (-0.10, -0.17, 0.39),
               "pole.foot.L": (0, -1, 0.3), "pole.foot.R": (0, -1, 0.3),
               "foot.L": (-15, 0, 0), "foot.R": (-15, 0, 0)}

STAND_LEGS = {"ik.foot.L": (0.095, 0.005, 0.07), "ik.foot.R": (-0.095, 0.005, 0.07),
              "pole.foot.L": (0, -1, 0), "pole.foot.R": (0, -1, 0),
              "foot.L": (0, 0, 0), "foot.R": (0, 0, 0)}

# Slumped over the table, cheek on his folded arms (hands are given in the world).
SLUMP = merge(
    {"root": SEAT, "hips_pos": (0, 0.0, 0.15), "hips": (14, 0, 0), "spine": (14, 0, 0),
     "chest": (18, 0, 0), "neck": (0, 0, 0), "head": (0, 0, 55, -4, 0, 0),
     "smile": 0.15, "mouth_open": 0.18, "eyes_closed": 1.0},
    SEATED_LEGS,
    {"wik.hand.L": (-0.40, 0.04, 0.77), "wik.hand.R": (-0.38, -0.14, 0.77),
     "hand_world.L": 1.0, "hand_world.R": 1.0},
    hands((0.20, -0.28, 0.62)), poles((1.0, 0.2, -0.6)),
    both("shoulder", (0, 8, 0)), both("hand", (-10, 0, 30)), {"ear.L": (0, 40, 25), "ear.R": (0, 40, 25)},
    {"tail.1": (-25, 0, 32), "tail.2": (-20, 0, 10), "tail.3": (-10, 0, 0)},  # out between the slats
)

SIT_UP = merge(SLUMP, {"hips": (-4, 0, 0), "spine": (-2, 0, 0), "chest": (0, 0, 0), "neck": (0, 0, 0),
                       "head": (0, 0, 0), "hand_world.L": 0.0, "hand_world.R": 0.0,
                       "eyes_closed": 0.0, "mouth_open": 0.0, "smile": 0.2,
                       "ear.L": (0, 0, 0), "ear.R": (0, 0, 0)},
               hands((0.20, -0.20, 0.45)), poles((0.6, 0.6, -0.6)), both("hand", (0, 0, 0)),
               {"tail.1": (-10, 0, 32), "tail.2": (-15, 0, 10), "tail.3": (-10, 0, 0)})


def breathing(period, amount=1.0, phase=0.0):
    def fn(t):
        s = math.sin(2 * math.pi * (t / period + phase))
        return {"chest": (-1.6 * amount * s, 0, 0), "spine": (-0.8 * amount * s, 0, 0),
                "hips_pos": (0, 0, 0.002 * amount * s),
                "shoulder.L": (0, -1.5 * amount * s, 0), "shoulder.R": (0, -1.5 * amount * s, 0)}
    return fn


def tail_sway(period, amount=12.0, phase=0.0):
    def fn(t):
        a = 2 * math.pi * (t / period + phase)
        return {"tail.1": (0, 0, amount * math.sin(a)), "tail.2": (0, 0, amount * 0.8 * math.sin(a - 0.8)),
                "tail.3": (0, 0, amount * 0.8 * math.sin(a - 1.6))}
    return fn


# -- the clips --------------------------------------------------------------------------------


def sleep():
    c = Clip("Sleep", 4.0, loop=True)
    c.key(0, SLUMP).key(4, SLUMP)
    c.key(2.0, {"mouth_open": 0.32, "head": (0, 0, 55, -2, 0, 0)})
    c.add(breathing(4.0, 1.6))
    c.add(tail_sway(4.0, 6.0))
    return c


def sleep2():
    c = Clip("Sleep2", 8.0, loop=True)
    c.key(0, SLUMP).key(8, SLUMP)
    drowsy = merge(SLUMP, {"hips": (4, 0, 0), "spine": (6, 0, 0), "chest": (6, 0, 0), "neck": (2, 0, 0),
                           "head": (-4, 6, 38, 0, 0, 0), "eyes_closed": 0.55, "mouth_open": 0.05,
                           "hand_world.L": 0.6, "hand_world.R": 0.6},
                   {"ear.L": (0, 12, 6), "ear.R": (0, 8, 4)})
    c.key(0.8, merge(SLUMP, {"head": (0, 0, 50, -6, 0, 0), "eyes_closed": 0.9}))
    c.key(1.7, drowsy)
    c.key(2.4, merge(drowsy, {"head": (22, 6, 36, 0, 0, 0), "eyes_closed": 0.9}))  # nod
    c.key(2.75, merge(drowsy, {"head": (-8, 4, 38, 0, 0, 0), "eyes_closed": 0.5}))  # jerks awake
    c.key(3.5, merge(drowsy, {"head": (12, 8, 38, 0, 0, 0), "eyes_closed": 0.85}))
    c.key(3.9, merge(drowsy, {"head": (26, 10, 40, 0, 0, 0), "eyes_closed": 1.0}))  # nods off
    c.key(5.0, merge(SLUMP, {"head": (0, 0, 55, 2, 0, 0), "chest": (20, 0, 0)}))  # settles on the arms
    c.key(5.6, SLUMP)
    c.add(breathing(4.0, 1.4))
    c.add(tail_sway(8.0, 8.0))
    return c


def getup():
    c = Clip("Getup", 6.0)
    c.key(0, SLUMP)
    c.key(0.5, merge(SLUMP, {"head": (0, 0, 45, -10, 0, 0), "eyes_closed": 1.0, "mouth_open": 0.1},
                     both("ear", (0, 8, -10))))
    c.key(1.1, merge(SIT_UP, {"eyes_closed": 0.7, "head": (6, 8, 0), "smile": 0.0}))
    c.key(1.35, merge(SIT_UP, {"eyes_closed": 0.0}))
    c.key(1.5, merge(SIT_UP, {"eyes_closed": 1.0}))
    c.key(1.65, merge(SIT_UP, {"eyes_closed": 0.0}))
    stretch = merge(SIT_UP, {"hips": (0, 0, 0), "chest": (-5, 0, 18), "spine": (0, 0, 10), "head": (-10, 0, 18),
                             "eyes_closed": 1.0, "mouth_open": 0.85, "smile": 0.0},
                    hands((0.37, -0.08, 1.0)), poles((1, 0.3, 0)), both("shoulder", (0, -22, 0)),
                    both("hand", (0, 0, 0)), both("ear", (0, -12, 0)))
    c.key(2.0, stretch)
    c.key(2.45, merge(stretch, {"chest": (-7, 0, 18)}, hands((0.38, -0.06, 1.03))))
    c.key(2.8, merge(SIT_UP, {"smile": 0.6}, hands((0.22, -0.12, 0.50))))
    # slide off the front of the chair towards the table side, landing at the origin
    c.key(3.05, merge(SIT_UP, {"smile": 0.6, "hips": (6, 0, 0)}, hands((0.24, -0.18, 0.50))))
    c.key(3.4, merge(STAND, STAND_LEGS, {"root": (0.06, -0.03, 0.0, -90.0), "hips_pos": (0, 0, -0.06),
                                         "hips": (8, 0, 0), "chest": (6, 0, 0), "smile": 0.7},
                     hands((0.24, -0.12, 0.50))))
    c.key(3.7, merge(STAND, {"root": (0.04, -0.02, 0.0, -80.0), "smile": 0.7}, hands((0.22, -0.10, 0.46))))
    c.key(3.75, {"walk": 0.0})
    c.key(3.9, {"walk": 1.0})
    c.key(4.6, {"walk": 1.0})
    c.key(4.75, {"walk": 0.0})
    c.key(4.7, merge(STAND, {"root": (0.0, 0.0, 0.0, 0.0), "smile": 0.8}))
    c.key(5.2, merge(STAND, {"hips_pos": (0, 0, -0.015), "smile": 0.6}))
    c.key(6.0, STAND)
    c.add(tail_sway(3.0, 10.0))
    return c


def idle():
    c = Clip("Idle", 5.0, loop=True)
    c.key(0, STAND).key(5, STAND)
    c.key(1.25, {"hips": (0, 2.5, 0), "head": (0, -3, 2), "hips_pos": (0.01, 0, 0)})
    c.key(3.75, {"hips": (0, -2.5, 0), "head": (0, 4, -2), "hips_pos": (-0.01, 0, 0)})
    c.key(2.9, both("ear", (0, 0, 0)))
    c.key(3.1, {"ear.L": (0, -10, -8)})
    c.key(3.35, {"ear.L": (0, 0, 0)})
    c.lag(head=0.25)
    c.add(breathing(2.5, 1.0))
    c.add(tail_sway(5.0, 12.0))
    return c


def idle1():
    c = Clip("Idle1", 4.0)
    c.key(0, STAND).key(4, STAND)
    left = {"head": (-4, 4, 32), "neck": (0, 0, 10), "chest": (0, 0, 6), "ear.L": (0, -6, -10), "ear.R": (0, -6, -10)}
    right = {"head": (2, -5, -34), "neck": (0, 0, -10), "chest": (0, 0, -6), "ear.L": (0, -6, -10), "ear.R": (0, -6, -10)}
    mid = {"head": (0, 0, 0), "neck": (0, 0, 0), "chest": (0, 0, 0)}
    c.key(0.35, mid).key(0.8, left).key(1.5, merge(left, {"head": (-6, 6, 36)}))
    c.key(2.0, mid).key(2.45, right).key(3.05, merge(right, {"head": (0, -6, -38)}))
    c.key(3.6, merge(mid, {"ear.L": (0, 0, 0), "ear.R": (0, 0, 0)}))
    c.key(1.0, {"eyes_closed": 0.0}).key(1.1, {"eyes_closed": 1.0}).key(1.2, {"eyes_closed": 0.0})
    c.lag(head=0.08, neck=0.04)
    c.add(breathing(2.0, 0.8))
    c.add(tail_sway(4.0, 10.0))
    return c


def idle2():
    c = Clip("Idle2", 5.0)
    c.key(0, STAND).key(5, STAND)
    c.key(0.5, merge(STAND, {"hips_pos": (0, 0, -0.03), "chest": (8, 0, 0)}, hands((0.24, -0.06, 0.48))))
    up = merge(STAND, {"root": (0, 0, 0.012, 0), "hips_pos": (0, 0, 0.012), "chest": (-12, 0, 0),
                       "spine": (-6, 0, 0), "head": (-16, 0, 0), "eyes_closed": 1.0, "mouth_open": 0.35,
                       "smile": 0.6},
               hands((0.38, -0.08, 1.02)), poles((1, 0.4, 0)), both("shoulder", (0, -24, 0)),
               both("hand", (0, 0, 0)), both("ear", (0, -14, 6)),
               {"foot.L": (12, 0, 0), "foot.R": (12, 0, 0)})
    c.key(1.2, up)
    c.key(2.4, merge(up, {"chest": (-14, 2, 0), "head": (-18, 4, 0)}, hands((0.39, -0.06, 1.05))))
    c.key(2.9, merge(up, {"chest": (-13, -2, 0)}))
    c.key(3.35, merge(STAND, {"hips_pos": (0, 0, -0.02), "smile": 0.8, "chest": (4, 0, 0)},
                      hands((0.30, -0.02, 0.45))))
    c.key(3.8, merge(STAND, {"smile": 0.7}))
    c.key(4.0, both("ear", (0, 0, 0))).key(4.12, both("ear", (0, 12, 0))).key(4.24, both("ear", (0, -8, 0)))
    c.key(4.4, both("ear", (0, 0, 0)))
    c.lag(head=0.1, **{"ik.hand.L": 0.05})
    c.add(tail_sway(2.5, 10.0))
    return c


def idle3():
    c = Clip("Idle3", 4.5)
    c.key(0, STAND).key(4.5, STAND)
    c.key(0.4, {"mouth_open": 0.0, "eyes_closed": 0.0, "head": (0, 0, 0), "chest": (0, 0, 0)})
    yawn = merge(STAND, {"mouth_open": 1.0, "eyes_closed": 0.65, "head": (-16, 6, 0), "chest": (-8, 0, 0),
                         "spine": (-4, 0, 0), "smile": 0.0},
                 {"ik.hand.R": (-0.20, -0.16, 0.58), "pole.hand.R": (-0.6, 0.2, -1.0),
                  "hik.hand.R": (-0.03, -0.315, 0.845), "hand_head.R": 1.0,
                  "hand.R": (-30, 0, -40)}, both("ear", (0, 14, 4)))
    c.key(1.1, merge(yawn, {"mouth_open": 0.7}))
    c.key(1.6, yawn)
    # the mouth opens wide first; the hand comes up to cover it a moment later
    c.key(0.4, {"hand_head.R": 0.0}).key(1.3, {"hand_head.R": 0.0}).key(1.9, {"hand_head.R": 1.0})
    c.key(2.6, {"hand_head.R": 1.0}).key(3.1, {"hand_head.R": 0.0})
    c.key(2.5, merge(yawn, {"head": (-18, 8, 0)}))
    c.key(3.0, merge(STAND, {"mouth_open": 0.0, "eyes_closed": 0.5, "smile": 0.4, "head": (4, 4, 0)}))
    c.key(3.25, {"eyes_closed": 0.5})
    c.key(3.4, {"eyes_closed": 1.0})
    c.key(3.55, {"eyes_closed": 0.0})
    c.key(3.3, {"mouth_open": 0.15})
    c.key(3.45, {"mouth_open": 0.0})
    c.lag(head=0.12, **{"ik.hand.R": 0.1})
    c.add(breathing(4.5, 1.0))
    c.add(tail_sway(4.5, 8.0))
    return c


def idle4():
    c = Clip("Idle4", 6.0)
    c.key(0, STAND).key(6, STAND)
    crouch = merge(STAND, {"hips_pos": (0, 0, -0.07), "chest": (10, 0, 0), "head": (-4, 0, 0), "smile": 1.0},
                   hands((0.26, -0.10, 0.48)))
    air = merge(STAND, {"hips_pos": (0, 0, 0.01), "chest": (-6, 0, 0), "head": (-6, 0, 0), "smile": 1.0,
                        "mouth_open": 0.35},
                hands((0.30, -0.10, 0.78)), both("shoulder", (0, -12, 0)),
                {"foot.L": (20, 0, 0), "foot.R": (20, 0, 0)})
    t0 = 0.7
    c.key(0.4, merge(STAND, {"smile": 0.8}))
    for i, h in enumerate((0.12, 0.15, 0.20)):
        t = t0 + i * 1.2
        c.key(t, crouch)
        c.key(t + 0.22, merge(air, {"root": (0, 0, h * 0.75, 0)}))
        c.key(t + 0.38, merge(air, {"root": (0, 0, h, 0)}))
        c.key(t + 0.55, merge(air, {"root": (0, 0, h * 0.5, 0), "hips_pos": (0, 0, 0.0)}))
        c.key(t + 0.68, merge(crouch, {"root": (0, 0, 0, 0)}))
    c.key(t0 + 3 * 1.2 + 0.1, merge(STAND, {"smile": 0.9, "hips_pos": (0, 0, -0.01)}))
    c.key(5.2, merge(STAND, {"smile": 0.7}))
    c.lag(head=0.05)
    c.add(tail_sway(1.2, 8.0))
    return c


def wave_fn(start, end, side="R", hz=2.4, amount=1.0):
    s = -1 if side == "R" else 1

    def fn(t):
        if t < start or t > end:
            return {}
        w = math.sin(math.pi * (t - start) / (end - start)) ** 0.5 * amount
        a = math.sin(2 * math.pi * hz * (t - start))
        return {"ik.hand." + side: (s * 0.045 * a * w, 0, 0.01 * abs(a) * w),
                "hand." + side: (0, -22 * a * w, 0)}
    return fn


WAVE_POSE = {"ik.hand.R": (-0.30, -0.14, 0.98), "pole.hand.R": (-1.0, 0.3, -0.4), "hand.R": (0, 0, 0),
             "twist.hand.R": (-60,), "shoulder.R": (0, -12, 0)}


def idle5():
    c = Clip("Idle5", 3.5)
    c.key(0, merge(STAND, {"twist.hand.R": (0,)})).key(3.5, merge(STAND, {"twist.hand.R": (0,)}))
    pose = merge(STAND, WAVE_POSE, {"head": (-4, -8, -6), "chest": (0, -4, 0), "smile": 1.0, "hips": (0, -3, 0)},
                 {"ear.R": (0, -6, -6)})
    c.key(0.55, pose)
    c.key(2.6, merge(pose, {"head": (-2, -10, -8)}))
    c.key(3.1, merge(STAND, {"twist.hand.R": (0,), "smile": 0.6}))
    c.add(wave_fn(0.6, 2.7))
    c.lag(head=0.1)
    c.add(breathing(3.5, 0.8))
    c.add(tail_sway(1.75, 10.0))
    return c


def magic():
    c = Clip("Magic", 7.0)
    c.key(0, STAND).key(7, STAND)
    c.key(0.5, merge(STAND, {"hips_pos": (0, 0, -0.03), "chest": (8, 4, 0), "head": (6, 0, 0), "smile": 0.5},
                     {"ik.hand.R": (-0.22, -0.15, 0.55)}))
    high = merge(STAND, {"root": (0, 0, 0.025, 0), "hips_pos": (0, 0, 0.0), "hips": (0, 3, 0), "spine": (-3, 4, 0),
                         "chest": (-6, 4, 0), "head": (-20, -8, -10), "smile": 0.8,
                         "ik.hand.R": (-0.34, -0.10, 1.15), "pole.hand.R": (-1, 0.3, -0.2), "hand.R": (0, 0, 0),
                         "shoulder.R": (0, -30, 0), "twist.hand.R": (-40,),
                         "ik.hand.L": (0.33, -0.10, 0.58), "pole.hand.L": (1, 0.4, -0.3)},
                 {"ear.R": (0, 18, 24), "ear.L": (0, -10, 6)},
                 {"foot.L": (28, 0, 0), "foot.R": (28, 0, 0), "ik.foot.L": (0.095, 0.005, 0.095),
                  "ik.foot.R": (-0.095, 0.005, 0.095)})
    c.key(1.05, merge(STAND, {"hips_pos": (0, 0, -0.01), "chest": (0, 2, 0), "head": (-8, -4, -6), "smile": 0.6},
                      {"ik.hand.R": (-0.42, -0.12, 0.86), "pole.hand.R": (-0.6, 0.8, -0.5),
                       "shoulder.R": (0, -15, 0), "twist.hand.R": (-20,)}))
    c.key(1.6, high)
    c.key(4.8, merge(high, {"head": (-22, -4, -12), "chest": (-8, 4, 0)}))
    # cast: the hand sweeps forward at the user
    cast = merge(STAND, {"hips_pos": (0, -0.02, -0.02), "hips": (6, 0, 0), "spine": (6, 0, 0), "chest": (10, -4, 0),
                         "head": (-4, 0, 0), "smile": 1.0, "mouth_open": 0.6,
                         "ik.hand.R": (-0.14, -0.40, 0.80), "pole.hand.R": (-1, 0.3, -0.2),
                         "hand.R": (30, 0, 0), "shoulder.R": (0, -8, 0), "twist.hand.R": (-70,),
                         "ik.hand.L": (0.30, 0.05, 0.52)},
                 both("ear", (0, 0, 22)))
    c.key(5.0, merge(high, {"ik.hand.R": (-0.30, 0.0, 1.15), "chest": (-10, 4, 0)}))  # wind up
    c.key(5.3, cast)
    c.key(5.9, merge(cast, {"mouth_open": 0.0}))
    c.key(6.5, merge(STAND, {"smile": 0.9}))
    c.key(1.65, {"twist.hand.R": (-40,)})

    def gather(t):
        if t < 1.8 or t > 4.8:
            return {}
        w = math.sin(math.pi * (t - 1.8) / 3.0)
        a = 2 * math.pi * 1.0 * (t - 1.8)
        return {"ik.hand.R": (0.035 * math.cos(a) * w, 0.03 * math.sin(a) * w, 0.02 * math.sin(2 * a) * w),
                "hand.R": (8 * math.sin(a) * w, 0, 10 * math.cos(a) * w)}
    c.add(gather)
    c.lag(head=0.12, chest=0.05, **{"ik.hand.L": 0.1})
    c.add(breathing(3.5, 0.6))
    c.add(tail_sway(2.3, 10.0))
    return c


WHISPER_END = merge(STAND, {"root": (0, -0.03, 0, 0), "hips_pos": (0, -0.02, 0), "hips": (8, 0, 0),
                            "spine": (10, 0, 0), "chest": (12, 0, 4), "neck": (-4, 0, 0), "head": (-18, -4, 10),
                            "smile": 0.7,
                            "ik.hand.L": (0.12, -0.30, 0.83), "pole.hand.L": (0.7, 0.0, -1.0),
                            "hik.hand.L": (0.15, -0.255, 0.86), "hand_head.L": 1.0,
                            "hand.L": (-20, 0, 50), "twist.hand.L": (30,),
                            "ik.hand.R": (-0.18, 0.14, 0.42), "pole.hand.R": (-0.6, 1.0, -0.2)},
                      {"ear.L": (0, 8, 12), "ear.R": (0, -4, 0)},
                      {"foot.L": (0, 0, 0), "ik.foot.R": (-0.11, 0.05, 0.07)})


def whisper():
    c = Clip("Whisper", 3.0)
    c.key(0, merge(STAND, {"twist.hand.L": (0,)}))
    c.key(0.5, merge(STAND, {"head": (-4, 6, 0), "chest": (-2, 0, 0), "smile": 0.5, "twist.hand.L": (0,)},
                     {"ik.hand.L": (0.22, -0.18, 0.60)}))
    c.key(1.3, merge(WHISPER_END, {"chest": (14, 0, 4), "head": (-16, -5, 12)}))
    c.key(2.0, WHISPER_END)
    c.key(3.0, WHISPER_END)
    c.lag(head=0.1, **{"ik.hand.L": 0.06})
    c.add(tail_sway(3.0, 8.0))
    return c


def whisper2():
    c = Clip("Whisper2", 5.0)
    c.key(0, WHISPER_END)
    surprised = merge(STAND, {"root": (0, 0.10, 0.10, 0), "hips_pos": (0, 0, 0.0), "chest": (-12, 0, 0),
                              "head": (-12, 0, 0), "smile": 0.0, "mouth_open": 0.7, "eyes_closed": 0.0,
                              "twist.hand.L": (0,)},
                      hands((0.30, -0.12, 0.80)), both("shoulder", (0, -16, 0)), both("ear", (0, -20, -6)),
                      {"foot.L": (18, 0, 0), "foot.R": (18, 0, 0)})
    c.key(0.15, merge(WHISPER_END, {"eyes_closed": 0.0}))
    c.key(0.45, surprised)
    c.key(0.7, merge(surprised, {"root": (0, 0.14, 0.0, 0), "hips_pos": (0, 0, -0.06), "chest": (6, 0, 0)}))
    giggle = merge(STAND, {"root": (0, 0.12, 0, 0), "smile": 1.0, "mouth_open": 0.3, "eyes_closed": 0.85,
                           "chest": (6, 0, 0), "head": (6, 8, 0), "twist.hand.L": (0,)},
                   hands((0.10, -0.26, 0.74)), poles((0.8, 0.1, -1.0)), both("hand", (-30, 0, 40)),
                   {"hik.hand.L": (0.065, -0.30, 0.835), "hik.hand.R": (-0.065, -0.30, 0.835),
                    "hand_head.L": 1.0, "hand_head.R": 1.0})
    c.key(1.2, giggle)
    c.key(3.0, merge(giggle, {"head": (4, -8, 0)}))
    c.key(3.6, merge(STAND, {"root": (0, 0.06, 0, 0), "smile": 0.9}))
    c.key(3.5, {"walk": 0.0}).key(3.65, {"walk": 1.0}).key(4.3, {"walk": 1.0}).key(4.45, {"walk": 0.0})
    c.key(4.4, merge(STAND, {"smile": 0.8}))
    c.key(5.0, STAND)

    def chuckle(t):
        if t < 1.3 or t > 3.1:
            return {}
        w = math.sin(math.pi * (t - 1.3) / 1.8)
        s = math.sin(2 * math.pi * 4.5 * (t - 1.3))
        return {"chest": (3 * s * w, 0, 0), "shoulder.L": (0, -4 * s * w, 0), "shoulder.R": (0, -4 * s * w, 0),
                "mouth_open": 0.2 * abs(s) * w, "hips_pos": (0, 0, 0.004 * s * w)}
    c.add(chuckle)
    c.lag(head=0.08)
    c.add(tail_sway(1.0, 12.0))
    return c


def leave():
    c = Clip("Leave", 9.0)
    c.key(0, merge(STAND, {"twist.hand.R": (0,)}))
    wave = merge(STAND, WAVE_POSE, {"head": (-4, -8, -6), "smile": 1.0})
    c.key(0.45, wave)
    c.key(1.35, wave)
    c.add(wave_fn(0.45, 1.4, hz=2.2))
    c.key(1.7, merge(STAND, {"twist.hand.R": (0,), "smile": 0.8}))
    # turn round with little steps, then walk to the portal and through it
    c.key(1.6, {"walk": 0.0}).key(1.75, {"walk": 1.0})
    c.key(1.8, {"root": (0, 0, 0, 0)})
    c.key(2.6, {"root": (0, 0.05, 0, 180)})
    c.key(5.2, {"root": (0, 1.3, 0, 180)})
    c.key(5.6, {"root": (0, 1.34, 0, 180)})
    c.key(5.6, {"walk": 1.0}).key(5.8, {"walk": 0.0})
    c.key(6.2, merge(STAND, {"root": (0, 1.34, 0, 180), "twist.hand.R": (0,)}))
    # a last look back and a small wave from the far side
    back = merge(STAND, {"root": (0, 1.34, 0, 180), "head": (0, 0, -40), "neck": (0, 0, -20), "chest": (0, 0, -15),
                         "smile": 1.0}, WAVE_POSE)
    c.key(6.8, back)
    c.key(8.0, back)
    c.add(wave_fn(6.8, 8.0, hz=2.0, amount=0.7))
    c.key(8.6, merge(STAND, {"root": (0, 1.34, 0, 180), "twist.hand.R": (0,)}))
    c.key(9.0, merge(STAND, {"root": (0, 1.34, 0, 180), "twist.hand.R": (0,)}))
    c.walk_period = 0.55

    def walk_body(t):
        if t < 1.8 or t > 5.6:
            return {}
        w = min(1.0, (t - 1.8) / 0.3, (5.6 - t) / 0.3)
        a = 2 * math.pi * (t - 1.8) / 0.55
        return {"hips_pos": (0, 0, 0.012 * math.cos(2 * a) * w), "hips": (4 * w, 3 * math.sin(a) * w, 4 * math.sin(a) * w),
                "chest": (0, -3 * math.sin(a) * w, -5 * math.sin(a) * w),
                "ik.hand.L": (0, 0.07 * math.sin(a) * w, 0.02 * w), "ik.hand.R": (0, -0.07 * math.sin(a) * w, 0.02 * w)}
    c.add(walk_body)
    c.add(tail_sway(1.1, 14.0))
    return c


def all_clips():
    return [sleep(), sleep2(), getup(), idle(), idle1(), idle2(), idle3(), idle4(), idle5(), magic(),
            whisper(), whisper2(), leave()]
