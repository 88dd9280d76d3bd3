"""Keyed poses to baked joint rotations for the character (used by make-character.py).

A clip keys channels over time; the rig evaluates them every frame:
- "<bone>": (rx, ry, rz) degrees about the armature axes (X his left, Y back, Z up), relative to
  the parent as if the parent were at rest. For ".R" bones the values are mirrored, so the same
  numbers on both sides give a symmetric pose.
- "root": (x, y, z, yaw degrees) in the world (Blender axes); "hips_pos": (x, y, z) in his frame.
- "ik.hand.L/R": wrist target in the chest's rest frame; "wik.hand.L/R": wrist target in the
  world, mixed in by "hand_world.L/R" (0..1); "hik.hand.L/R": one in the head's rest frame (a
  hand at the mouth), mixed in by "hand_head.L/R"; "pole.hand.L/R": where the elbow points.
- "ik.foot.L/R": ankle target in the root's frame; "walk" (0..1) lets the step planner place
  the feet along the root's path; "pole.foot.L/R" where the knee points.
- "mouth_open", "eyes_closed", "smile": blend shape weights.
Ears and tail then follow through with damped springs on their tips.
"""
import math

import numpy as np
from mathutils import Euler, Matrix, Quaternion, Vector

SHAPES = ("mouth_open", "eyes_closed", "smile")


class Clip:
    def __init__(self, name, duration, loop=False):
        self.name = name
        self.duration = duration
        self.loop = loop
        self.keys = {}
        self.adds = []
        self.lags = {}
        self.walk_period = 0.62
        self.spring = {"ear": (5.0, 0.22), "tail": (3.2, 0.28)}  # (Hz, damping ratio)

    def key(self, t, pose):
        for ch, v in pose.items():
            v = tuple(v) if isinstance(v, (tuple, list)) else (float(v),)
            lst = self.keys.setdefault(ch, [])
            lst[:] = [kv for kv in lst if abs(kv[0] - t) > 1e-6]
            lst.append((t, np.array(v, dtype=float)))
            lst.sort(key=lambda kv: kv[0])
            # a rotation given as two turns somewhere makes every key of it two turns
            width = max(len(kv[1]) for kv in lst)
            lst[:] = [(kt, pad(kv, width)) for kt, kv in lst]
        return self

    def lag(self, **lags):
        for k, v in lags.items():
            self.lags[k.replace("_L", ".L").replace("_R", ".R").replace("_1", ".1")
                      .replace("_2", ".2").replace("_3", ".3")] = v
        return self

    def add(self, fn):
        self.adds.append(fn)
        return self

    def _curve(self, ch, t):
        ks = self.keys[ch]
        if len(ks) == 1:
            return ks[0][1]
        d = self.duration
        if self.loop:
            t = t % d
            # keys at 0 and d are the same pose; tangents wrap round the loop
            times = [k[0] for k in ks]
            vals = [k[1] for k in ks]
            if times[0] > 1e-6:
                times = [times[-1] - d] + times
                vals = [vals[-1]] + vals
            if times[-1] < d - 1e-6:
                times = times + [times[1] + d]
                vals = vals + [vals[1]]
            ext_t = [times[-2] - d] + times + [times[1] + d]
            ext_v = [vals[-2]] + vals + [vals[1]]
        else:
            t = max(0.0, min(d, t))
            times = [k[0] for k in ks]
            vals = [k[1] for k in ks]
            ext_t = [times[0] - 1.0] + times + [times[-1] + 1.0]
            ext_v = [vals[0]] + vals + [vals[-1]]
        if t <= ext_t[1]:
            return ext_v[1]
        if t >= ext_t[-2]:
            return ext_v[-2]
        i = 1
        while ext_t[i + 1] < t:
            i += 1
        t0, t1 = ext_t[i], ext_t[i + 1]
        p0, p1 = ext_v[i], ext_v[i + 1]
        m0 = (ext_v[i + 1] - ext_v[i - 1]) / (ext_t[i + 1] - ext_t[i - 1]) * (t1 - t0)
        m1 = (ext_v[i + 2] - ext_v[i]) / (ext_t[i + 2] - ext_t[i]) * (t1 - t0)
        # hold at keys that repeat a neighbour's value
        if np.allclose(ext_v[i - 1], p0):
            m0 = m0 * 0
        if np.allclose(ext_v[i + 2], p1):
            m1 = m1 * 0
        u = (t - t0) / (t1 - t0)
        h00 = 2 * u ** 3 - 3 * u ** 2 + 1
        h10 = u ** 3 - 2 * u ** 2 + u
        h01 = -2 * u ** 3 + 3 * u ** 2
        h11 = u ** 3 - u ** 2
        return h00 * p0 + h10 * m0 + h01 * p1 + h11 * m1

    def sample(self, t):
        out = {}
        for ch in self.keys:
            tt = t - self.lags.get(ch, 0.0)
            out[ch] = np.array(self._curve(ch, tt))
        for fn in self.adds:
            for ch, v in fn(t).items():
                v = np.array(v if isinstance(v, (tuple, list)) else (v,), dtype=float)
                if ch in out:
                    width = max(len(out[ch]), len(v))
                    out[ch] = pad(out[ch], width) + pad(v, width)
                else:
                    out[ch] = v
        return out


def pad(v, width):
    return v if len(v) >= width else np.concatenate([v, np.zeros(width - len(v))])


def ease(u):
    u = max(0.0, min(1.0, u))
    return u * u * (3 - 2 * u)


def euler(v):
    """(rx, ry, rz) about the fixed axes, X first; six numbers are two such turns, the second
    applied after the first (a head that turns and then lays itself down)."""
    m = Euler((math.radians(v[0]), math.radians(v[1]), math.radians(v[2])), "XYZ").to_matrix()
    if len(v) == 6:
        m = Euler((math.radians(v[3]), math.radians(v[4]), math.radians(v[5])), "XYZ").to_matrix() @ m
    return m


def mirror_rot(v, bone):
    if bone.endswith(".R"):
        return tuple(-x if i % 3 else x for i, x in enumerate(v))
    return tuple(v)


def arc(a, b):
    return a.normalized().rotation_difference(b.normalized()).to_matrix()


class Rig:
    def __init__(self, bones, rest_rot, fps):
        self.bones = bones
        self.B = rest_rot
        self.fps = fps
        self.order = []
        seen = set()
        while len(self.order) < len(bones):
            for b, (_h, _t, p) in bones.items():
                if b not in seen and (p is None or p in seen):
                    self.order.append(b)
                    seen.add(b)
        self.h = {b: Vector(v[0]) for b, v in bones.items()}
        self.tl = {b: Vector(v[1]) for b, v in bones.items()}
        self.parent = {b: v[2] for b, v in bones.items()}

    # -- solving one frame -------------------------------------------------------------------

    def rest_wrist(self, side):
        return self.h["hand." + side].copy()

    def rest_ankle(self, side):
        return self.h["foot." + side].copy()

    def two_bone(self, upper, lower, target, pole, rest_pole):
        """Rotations (rest-axes relative) of upper and lower so that lower's tail reaches target."""
        s, e, w = self.h[upper], self.h[lower], self.tl[lower]
        l1, l2 = (e - s).length, (w - e).length
        d = target - s
        dist = max(abs(l1 - l2) + 1e-4, min(l1 + l2 - 1e-4, d.length))
        direction = d.normalized()
        a = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist)
        hgt = math.sqrt(max(0.0, l1 * l1 - a * a))
        pp = pole - direction * pole.dot(direction)
        if pp.length < 1e-6:
            pp = direction.orthogonal()
        pp.normalize()
        elbow = s + direction * a + pp * hgt
        d1 = (elbow - s).normalized()
        d2 = (s + direction * dist - elbow).normalized()
        d1r = (e - s).normalized()
        A = arc(d1r, d1)
        rp = rest_pole - d1r * rest_pole.dot(d1r)
        rp = (A @ rp).normalized()
        cp = pp - d1 * pp.dot(d1)
        cp.normalize()
        ang = rp.angle(cp, 0.0)
        if rp.cross(cp).dot(d1) < 0:
            ang = -ang
        A = Matrix.Rotation(ang, 3, d1) @ A
        d2r = (w - e).normalized()
        G = arc(A @ d2r, d2)
        W2 = A.inverted() @ G @ A
        return A, W2

    def solve(self, ch, walk_feet=None):
        """ch: sampled channels of one frame -> (W rotations, deltas, shapes)."""
        W = {}
        for b in self.order:
            v = ch.get(b)
            W[b] = euler(mirror_rot(v, b)) if v is not None else Matrix.Identity(3)
        root = ch.get("root", np.zeros(4))
        W["root"] = Matrix.Rotation(math.radians(root[3]), 3, "Z")
        deltas = {"root": Vector(root[:3]), "hips": Vector(ch.get("hips_pos", np.zeros(3)))}

        # arms: wrist targets in the chest's rest frame (world ones turned into it)
        for side in ("L", "R"):
            s = 1 if side == "L" else -1
            tgt = ch.get("ik.hand." + side)
            tgt = Vector(tgt) if tgt is not None else self.rest_wrist(side)
            mix = float(ch.get("hand_world." + side, np.zeros(1))[0])
            if mix > 1e-4 and "wik.hand." + side in ch:
                G, H = self.fk_partial(W, deltas, "chest")
                world = Vector(ch["wik.hand." + side])
                local = self.h["chest"] + G.transposed() @ (world - H)
                tgt = tgt.lerp(local, min(1.0, mix))
            mix = float(ch.get("hand_head." + side, np.zeros(1))[0])
            if mix > 1e-4 and "hik.hand." + side in ch:
                G, H = self.fk_partial(W, deltas, "chest")
                Gh, Hh = self.fk_partial(W, deltas, "head")
                world = Hh + Gh @ (Vector(ch["hik.hand." + side]) - self.h["head"])
                local = self.h["chest"] + G.transposed() @ (world - H)
                tgt = tgt.lerp(local, min(1.0, mix))
            pole = ch.get("pole.hand." + side)
            pole = Vector(pole) if pole is not None else Vector((0.6 * s, 0.8, -0.4))
            sh = "shoulder." + side
            Wsh = W[sh]
            # work in the shoulder's rotated frame
            t_local = self.h[sh] + Wsh.transposed() @ (tgt - self.h[sh])
            p_local = Wsh.transposed() @ pole
            A, W2 = self.two_bone("upper_arm." + side, "forearm." + side, t_local, p_local,
                                  Vector((0.6 * s, 0.8, -0.4)))
            twist = ch.get("twist.hand." + side)
            if twist is not None:
                axis = (self.tl["forearm." + side] - self.h["forearm." + side]).normalized()
                W2 = W2 @ Matrix.Rotation(math.radians(twist[0]) * (1 if side == "L" else -1), 3, axis)
            W["upper_arm." + side] = A
            W["forearm." + side] = W2

        # legs: ankle targets in the root's frame
        for side in ("L", "R"):
            tgt = ch.get("ik.foot." + side)
            tgt = Vector(tgt) if tgt is not None else self.rest_ankle(side)
            if walk_feet is not None:
                tgt = walk_feet[side]
            Wh = W["hips"]
            hips_head = self.h["hips"] + deltas["hips"]
            t_local = self.h["hips"] + Wh.transposed() @ (tgt - hips_head)
            pole = ch.get("pole.foot." + side)
            pole = Vector(pole) if pole is not None else Vector((0, -1, 0))
            A, W2 = self.two_bone("thigh." + side, "shin." + side, t_local, Wh.transposed() @ pole,
                                  Vector((0, -1, 0)))
            W["thigh." + side] = A
            W["shin." + side] = W2
            # the foot keeps its own keyed angle in the root frame (flat on the floor by default)
            foot = W["foot." + side]
            W["foot." + side] = (Wh @ A @ W2).transposed() @ foot

        shapes = {k: float(ch.get(k, np.zeros(1))[0]) for k in SHAPES}
        return W, deltas, shapes

    def fk_partial(self, W, deltas, upto):
        chain = []
        b = upto
        while b:
            chain.append(b)
            b = self.parent[b]
        G = Matrix.Identity(3)
        H = Vector()
        for b in reversed(chain):
            p = self.parent[b]
            if p is None:
                G, H = W[b].copy(), deltas["root"].copy()
                # everything below the root is measured in the root's frame
                continue
            off = self.h[b] - self.h[p] + deltas.get(b, Vector())
            H = H + G @ off
            G = G @ W[b]
        return G, H

    def fk(self, W, deltas):
        G, H = {}, {}
        for b in self.order:
            p = self.parent[b]
            if p is None:
                G[b] = W[b].copy()
                H[b] = deltas["root"].copy()
            else:
                off = self.h[b] - self.h[p] + deltas.get(b, Vector())
                H[b] = H[p] + G[p] @ off
                G[b] = G[p] @ W[b]
        return G, H

    # -- whole clip ----------------------------------------------------------------------------

    def bake(self, clip):
        n = int(round(clip.duration * self.fps)) + 1
        times = [i / self.fps for i in range(n)]
        chans = [clip.sample(t) for t in times]
        feet = self.plan_steps(clip, chans, times) if "walk" in clip.keys else None
        solved = [self.solve(c, feet[i] if feet else None) for i, c in enumerate(chans)]
        Ws = [s[0] for s in solved]
        deltas = [s[1] for s in solved]
        for bone, kind in (("ear.L", "ear"), ("ear.R", "ear"), ("tail.1", "tail"),
                           ("tail.2", "tail"), ("tail.3", "tail")):
            self.jiggle(clip, bone, Ws, deltas, *clip.spring[kind])
        frames = []
        for i in range(n):
            f = {}
            for b in self.order:
                B = self.B[b]
                q = (B.transposed() @ Ws[i][b] @ B).to_quaternion()
                loc = None
                if b == "root":
                    loc = B.transposed() @ (deltas[i]["root"] - self.h["root"])
                elif b == "hips":
                    loc = B.transposed() @ deltas[i]["hips"]
                f[b] = (q, loc)
            f["_shapes"] = solved[i][2]
            frames.append(f)
        return frames

    def plan_steps(self, clip, chans, times):
        """Feet planted in the world while "walk" is on; the targets come back in the root frame."""
        n = len(times)
        roots = [c.get("root", np.zeros(4)) for c in chans]
        walk = [float(c.get("walk", np.zeros(1))[0]) for c in chans]

        def neutral(i, side):
            r = roots[i]
            tgt = chans[i].get("ik.foot." + side)
            tgt = Vector(tgt) if tgt is not None else self.rest_ankle(side)
            return Vector(r[:3]) + Matrix.Rotation(math.radians(r[3]), 3, "Z") @ tgt

        period = clip.walk_period
        phase = [0.0] * n
        acc = 0.0
        for i in range(1, n):
            if walk[i] > 0.01:
                acc += (times[i] - times[i - 1]) / period
            phase[i] = acc
        out = []
        for side, off in (("L", 0.0), ("R", 0.5)):
            plants = {}
            world = []
            for i in range(n):
                p = (phase[i] + off) % 1.0
                cyc = math.floor(phase[i] + off)
                if walk[i] <= 0.01:
                    world.append(neutral(i, side))
                    continue
                # stance in the first half of a cycle; planted where the neutral foot is mid-stance
                def plant_of(c):
                    if c not in plants:
                        tmid = (c + 0.25 - off) * period
                        j = self.index_at_phase(phase, c + 0.25 - off, i)
                        plants[c] = neutral(j, side)
                    return plants[c]
                if p < 0.5:
                    world.append(plant_of(cyc))
                else:
                    u = (p - 0.5) / 0.5
                    a, b = plant_of(cyc), plant_of(cyc + 1)
                    e = ease(u)
                    q = a.lerp(b, e)
                    q.z += 0.055 * math.sin(math.pi * u)
                    world.append(q)
            # blend into the neutral pose where walking fades in or out
            for i in range(n):
                wgt = ease(walk[i])
                world[i] = neutral(i, side).lerp(world[i], wgt)
            out.append(world)
        result = []
        for i in range(n):
            r = roots[i]
            inv = Matrix.Rotation(-math.radians(r[3]), 3, "Z")
            result.append({s: inv @ (out[k][i] - Vector(r[:3])) for k, s in enumerate(("L", "R"))})
        return result

    @staticmethod
    def index_at_phase(phase, target, near):
        best, bi = 1e9, near
        for j, p in enumerate(phase):
            if abs(p - target) < best:
                best, bi = abs(p - target), j
        return bi

    def jiggle(self, clip, bone, Ws, deltas, hz, zeta):
        n = len(Ws)
        parent = self.parent[bone]
        targets, heads, pG = [], [], []
        for i in range(n):
            G, H = self.fk(Ws[i], deltas[i])
            tip = H[bone] + G[bone] @ (self.tl[bone] - self.h[bone])
            targets.append(tip)
            heads.append(H[bone])
            pG.append(G[parent])
        w = 2 * math.pi * hz
        k, c = w * w, 2 * zeta * w
        dt = 1.0 / self.fps / 4
        x = targets[0].copy()
        v = Vector()
        passes = 3 if clip.loop else 1
        result = [None] * n
        for ps in range(passes):
            for i in range(n):
                if clip.loop and i == n - 1:
                    result[i] = None
                    continue
                tgt = targets[i]
                for _ in range(4):
                    a = (tgt - x) * k - v * c
                    v += a * dt
                    x += v * dt
                result[i] = x.copy()
        if clip.loop:
            result[n - 1] = result[0]
        length = (self.tl[bone] - self.h[bone]).length
        for i in range(n):
            want = result[i] - heads[i]
            have = targets[i] - heads[i]
            # keep the length: only the direction lags
            delta = have.rotation_difference(want)
            ang = delta.angle
            limit = math.radians(40)
            if ang > limit:
                delta = Quaternion(delta.axis, limit)
            D = delta.to_matrix()
            Ws[i][bone] = pG[i].transposed() @ D @ pG[i] @ Ws[i][bone]
        del length
