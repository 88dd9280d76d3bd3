"""Builds the character Elvarn and his props from code and exports them as glTF 2.0 binaries.

Regenerate (Blender 3.4 with numpy, as Debian packages them; nothing is downloaded):

    blender -b --factory-startup -P scripts/make-character.py -- content/MODEL

writes elvarn.glb (skinned character, 3 blend shapes, 13 clips), chair.glb, table.glb,
portal.glb and fairy.glb (with its looping "Fly" clip) into the given folder; names after the
folder make only those files (e.g. "elvarn"), and ELVARN_CLIPS=Sleep,Getup bakes only those clips
(for trying poses). With "-t 1" (one thread) the files come out byte for byte the same on every
run; with more threads the normals may differ in the last bits. The build and the tests only read
the committed .glb files; check them without Blender with scripts/check-models.py, look at them
with scripts/preview-model.py. docs/model.md describes what is made.

Blender axes: Z up, the character faces -Y (the front view), his left is +X. The glTF exporter
turns that into +Y up with the front at +Z.
"""
import math
import os
import sys

import bpy
import numpy as np
from mathutils import Matrix, Quaternion, Vector
from mathutils.bvhtree import BVHTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))  # the clips sit beside this script
import character_clips as clips  # noqa: E402

FPS = 30


# ---------------------------------------------------------------------------------------------
# Colours and materials


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(srgb_to_linear(int(text[i:i + 2], 16) / 255.0) for i in (0, 2, 4)) + (1.0,)


def make_material(name, colour, roughness=0.65, metallic=0.0, emission=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = hex_colour(colour)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if emission:
        bsdf.inputs["Emission"].default_value = hex_colour(emission)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    mat.diffuse_color = hex_colour(colour)
    mat.use_backface_culling = True  # every surface faces out: glTF doubleSided false
    return mat


# ---------------------------------------------------------------------------------------------
# Geometry: everything is built as plain vertex/face lists, then turned into one Blender mesh.


def catmull_rom(points, samples):
    """Dense samples of a Catmull-Rom curve through points (Vectors)."""
    if len(points) == 2:
        return [points[0].lerp(points[1], i / (samples - 1)) for i in range(samples)]
    pts = [points[0] * 2 - points[1]] + list(points) + [points[-1] * 2 - points[-2]]
    out = []
    segs = len(points) - 1
    for i in range(samples):
        u = i / (samples - 1) * segs
        k = min(int(u), segs - 1)
        t = u - k
        p0, p1, p2, p3 = pts[k], pts[k + 1], pts[k + 2], pts[k + 3]
        out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                          + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t))
    return out


def sweep(points, radii, hint, rings=16, segs=16, cap_rings=5, twist=0.0):
    """A closed tube through points with elliptic sections radii[i] = (a, b), rounded caps.

    a runs along the side axis N, b along the axis B nearest to hint. Returns verts, faces and
    for each vertex its parameter along the tube (0 at the start cap, 1 at the end cap)."""
    dense = catmull_rom([Vector(p) for p in points], 120)
    lengths = [0.0]
    for i in range(1, len(dense)):
        lengths.append(lengths[-1] + (dense[i] - dense[i - 1]).length)
    total = lengths[-1]
    knots = [0.0]
    for i in range(1, len(points)):
        knots.append(knots[-1] + (Vector(points[i]) - Vector(points[i - 1])).length)
    knots = [k / knots[-1] * total for k in knots]

    def at(s):
        s = max(0.0, min(total, s))
        j = max(1, min(len(dense) - 1, np.searchsorted(lengths, s)))
        f = (s - lengths[j - 1]) / max(1e-9, lengths[j] - lengths[j - 1])
        p = dense[j - 1].lerp(dense[j], f)
        t = (dense[j] - dense[j - 1]).normalized()
        return p, t

    def radius(s):
        s = max(0.0, min(total, s))
        j = max(1, min(len(knots) - 1, int(np.searchsorted(knots, s))))
        f = (s - knots[j - 1]) / max(1e-9, knots[j] - knots[j - 1])
        f = f * f * (3 - 2 * f)
        a = radii[j - 1][0] + (radii[j][0] - radii[j - 1][0]) * f
        b = radii[j - 1][1] + (radii[j][1] - radii[j - 1][1]) * f
        return a, b

    hint = Vector(hint).normalized()
    stations = []  # (centre, tangent, a, b, param)
    p0, t0 = at(0.0)
    a0, b0 = radius(0.0)
    r0 = max(a0, b0)
    for i in range(1, cap_rings + 1):
        phi = math.pi / 2 * i / (cap_rings + 1)
        stations.append((p0 - t0 * r0 * math.cos(phi), t0, a0 * math.sin(phi), b0 * math.sin(phi)))
    for i in range(rings + 1):
        s = total * i / rings
        p, t = at(s)
        a, b = radius(s)
        stations.append((p, t, a, b))
    p1, t1 = at(total)
    a1, b1 = radius(total)
    r1 = max(a1, b1)
    for i in range(cap_rings, 0, -1):
        phi = math.pi / 2 * i / (cap_rings + 1)
        stations.append((p1 + t1 * r1 * math.cos(phi), t1, a1 * math.sin(phi), b1 * math.sin(phi)))
    start_pole = p0 - t0 * r0
    end_pole = p1 + t1 * r1

    verts, params = [start_pole], [0.0]
    n_st = len(stations)
    for k, (p, t, a, b) in enumerate(stations):
        bb = hint - t * hint.dot(t)
        if bb.length < 1e-6:
            bb = t.orthogonal()
        bb.normalize()
        nn = bb.cross(t).normalized()
        for j in range(segs):
            th = 2 * math.pi * j / segs + twist
            verts.append(p + nn * (a * math.cos(th)) + bb * (b * math.sin(th)))
            params.append((k + 1) / (n_st + 1))
    verts.append(end_pole)
    params.append(1.0)
    faces = []
    for j in range(segs):
        faces.append((0, 1 + (j + 1) % segs, 1 + j))
    for k in range(n_st - 1):
        r0i, r1i = 1 + k * segs, 1 + (k + 1) * segs
        for j in range(segs):
            jn = (j + 1) % segs
            faces.append((r0i + j, r0i + jn, r1i + jn, r1i + j))
    last = 1 + (n_st - 1) * segs
    end = len(verts) - 1
    for j in range(segs):
        faces.append((last + j, last + (j + 1) % segs, end))
    return verts, faces, params


def ellipsoid(centre, radii, nu=32, nv=16, matrix=None, shape=None):
    """UV sphere scaled to radii; shape(vec_on_unit_sphere) may return a per-vertex scale."""
    centre = Vector(centre)
    rot = matrix.to_3x3() if matrix is not None else Matrix.Identity(3)
    verts = []
    for i in range(1, nv):
        th = math.pi * i / nv
        for j in range(nu):
            ph = 2 * math.pi * j / nu
            u = Vector((math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph), math.cos(th)))
            verts.append(u)
    verts = [Vector((0, 0, 1))] + verts + [Vector((0, 0, -1))]
    out = []
    for u in verts:
        s = shape(u) if shape else 1.0
        out.append(centre + rot @ Vector((u.x * radii[0] * s, u.y * radii[1] * s, u.z * radii[2] * s)))
    faces = []
    for j in range(nu):
        faces.append((0, 1 + j, 1 + (j + 1) % nu))
    for i in range(nv - 2):
        r0, r1 = 1 + i * nu, 1 + (i + 1) * nu
        for j in range(nu):
            jn = (j + 1) % nu
            faces.append((r0 + j, r1 + j, r1 + jn, r0 + jn))
    last = 1 + (nv - 2) * nu
    for j in range(nu):
        faces.append((last + (j + 1) % nu, last + j, len(out) - 1))
    return out, faces


def polar_patch(rings, segs, skirt=True):
    """A disc parameterised by (s, angle): returns params [(s, a)] and faces. Ring radii are the
    given s values (ascending, the last is 1); a skirt ring (s = 1 again, marked 2) follows."""
    params = [(0.0, 0.0)]
    for s in rings:
        for j in range(segs):
            params.append((s, 2 * math.pi * j / segs))
    if skirt:
        for j in range(segs):
            params.append((2.0, 2 * math.pi * j / segs))
    n_r = len(rings) + (1 if skirt else 0)
    faces = []
    for j in range(segs):
        faces.append((0, 1 + j, 1 + (j + 1) % segs))
    for k in range(n_r - 1):
        r0, r1 = 1 + k * segs, 1 + (k + 1) * segs
        for j in range(segs):
            jn = (j + 1) % segs
            faces.append((r0 + j, r1 + j, r1 + jn, r0 + jn))
    return params, faces


class Surface:
    """Projects points onto a built part along a direction, for decals that sit on it."""

    def __init__(self, verts, faces):
        self.tree = BVHTree.FromPolygons([tuple(v) for v in verts], faces)

    def place(self, point, normal, lift):
        hit = self.tree.ray_cast(point + normal * 0.2, -normal, 0.5)
        if hit[0] is None:
            return point + normal * lift
        return hit[0] + hit[1] * lift


def frame_from(normal, up=Vector((0, 0, 1))):
    """Tangent frame (u to the side, v up, n out) of a surface normal."""
    n = normal.normalized()
    u = up.cross(n).normalized() * -1
    v = n.cross(u).normalized() * -1
    if v.dot(up) < 0:
        v = -v
    u = v.cross(n)
    return u, v, n


class MeshBuilder:
    def __init__(self):
        self.verts = []
        self.faces = []
        self.face_mats = []
        self.weights = []  # per vertex dict bone -> weight
        self.keys = {}  # shape key name -> {vertex index: position}
        self.materials = []
        self.smooth = []

    def material(self, mat):
        if mat not in self.materials:
            self.materials.append(mat)
        return self.materials.index(mat)

    def add(self, verts, faces, mat, weights, keys=None, smooth=True, outward=None):
        """outward: for an open patch, the direction its faces must look (the whole patch is
        turned round if its summed normal points the other way)."""
        if outward is not None:
            total = Vector()
            for f in faces:
                for k in range(len(f)):
                    a, b = Vector(verts[f[k]]), Vector(verts[f[(k + 1) % len(f)]])
                    total += Vector(((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)))
            if total.dot(Vector(outward)) < 0:
                faces = [tuple(reversed(f)) for f in faces]
        base = len(self.verts)
        self.verts.extend(Vector(v) for v in verts)
        mats = mat if isinstance(mat, list) else [mat] * len(faces)
        for f, m in zip(faces, mats):
            self.faces.append(tuple(base + i for i in f))
            self.face_mats.append(self.material(m))
            self.smooth.append(smooth)
        if callable(weights):
            self.weights.extend(weights(Vector(v), i) for i, v in enumerate(verts))
        elif isinstance(weights, str):
            self.weights.extend({weights: 1.0} for _ in verts)
        else:
            self.weights.extend(weights)
        for name, positions in (keys or {}).items():
            table = self.keys.setdefault(name, {})
            for i, p in enumerate(positions):
                if (Vector(p) - Vector(verts[i])).length > 1e-7:
                    table[base + i] = Vector(p)
        return base

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)

    def build(self, name, armature=None, key_order=()):
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata([tuple(v) for v in self.verts], [], self.faces)
        for m in self.materials:
            mesh.materials.append(m)
        mesh.polygons.foreach_set("material_index", self.face_mats)
        mesh.polygons.foreach_set("use_smooth", self.smooth)
        mesh.update()
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        if armature is not None:
            groups = {}
            for i, w in enumerate(self.weights):
                for bone, value in limit_weights(w).items():
                    if bone not in groups:
                        groups[bone] = obj.vertex_groups.new(name=bone)
                    groups[bone].add([i], value, "REPLACE")
            obj.parent = armature
            mod = obj.modifiers.new("Armature", "ARMATURE")
            mod.object = armature
        if key_order:
            obj.shape_key_add(name="Basis", from_mix=False)
            for key_name in key_order:
                kb = obj.shape_key_add(name=key_name, from_mix=False)
                for i, p in self.keys.get(key_name, {}).items():
                    kb.data[i].co = p
        return obj


def limit_weights(weights, count=4):
    """At most count influences, no tiny ones, summing to one."""
    items = sorted(((w, b) for b, w in weights.items() if w > 0), reverse=True)[:count]
    items = [(w, b) for w, b in items if w >= 0.02] or items[:1]
    total = sum(w for w, _ in items)
    return {b: w / total for w, b in items}


def segment_distance(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(1e-12, ab.dot(ab))))
    return (p - (a + ab * t)).length


def chain_weights(bones, power=4.0, squash=None, scale=None):
    """Inverse-distance weights to the bone segments; squash scales the axes before measuring
    (a trunk measures mostly along its height); scale multiplies one bone's pull."""
    def weights(p, _i):
        out = {}
        sq = Vector(squash) if squash else Vector((1, 1, 1))
        pp = Vector((p.x * sq.x, p.y * sq.y, p.z * sq.z))
        for b in bones:
            h, t = BONES[b][0], BONES[b][1]
            hh = Vector((h[0] * sq.x, h[1] * sq.y, h[2] * sq.z))
            tt = Vector((t[0] * sq.x, t[1] * sq.y, t[2] * sq.z))
            d = segment_distance(pp, hh, tt)
            out[b] = (scale or {}).get(b, 1.0) / (d + 0.004) ** power
        return out
    return weights


# ---------------------------------------------------------------------------------------------
# The skeleton (rest pose). name: (head, tail, parent)

def _arm(side):
    s = 1 if side == "L" else -1
    shoulder = (0.045 * s, 0.0, 0.725)
    upper = (0.145 * s, 0.005, 0.72)
    elbow = (0.145 * s + 0.22 * math.sin(math.radians(32)) * s, 0.02, 0.72 - 0.22 * math.cos(math.radians(32)))
    wrist = (elbow[0] + 0.18 * math.sin(math.radians(26)) * s, -0.005, elbow[2] - 0.18 * math.cos(math.radians(26)))
    tip = (wrist[0] + 0.10 * math.sin(math.radians(20)) * s, -0.015, wrist[2] - 0.10 * math.cos(math.radians(20)))
    return {
        "shoulder." + side: (shoulder, upper, "chest"),
        "upper_arm." + side: (upper, elbow, "shoulder." + side),
        "forearm." + side: (elbow, wrist, "upper_arm." + side),
        "hand." + side: (wrist, tip, "forearm." + side),
    }


def _leg(side):
    s = 1 if side == "L" else -1
    return {
        "thigh." + side: ((0.09 * s, 0.0, 0.36), (0.095 * s, -0.012, 0.205), "hips"),
        "shin." + side: ((0.095 * s, -0.012, 0.205), (0.095 * s, 0.005, 0.07), "thigh." + side),
        "foot." + side: ((0.095 * s, 0.005, 0.07), (0.10 * s, -0.12, 0.03), "shin." + side),
    }


def _ear(side):
    s = 1 if side == "L" else -1
    base = (0.205 * s, 0.03, 1.17)
    d = Vector((0.84 * s, 0.16, 0.50)).normalized()
    tip = Vector(base) + d * 0.38
    return {"ear." + side: (base, tuple(tip), "head")}


BONES = {
    "root": ((0, 0, 0), (0, -0.15, 0), None),
    "hips": ((0, 0, 0.40), (0, 0, 0.50), "root"),
    "spine": ((0, 0, 0.50), (0, 0, 0.615), "hips"),
    "chest": ((0, 0, 0.615), (0, 0, 0.745), "spine"),
    "neck": ((0, 0, 0.745), (0, 0, 0.815), "chest"),
    "head": ((0, 0, 0.815), (0, 0, 1.29), "neck"),
    "tail.1": ((0, 0.12, 0.38), (0, 0.23, 0.33), "hips"),
    "tail.2": ((0, 0.23, 0.33), (0, 0.33, 0.37), "tail.1"),
    "tail.3": ((0, 0.33, 0.37), (0, 0.39, 0.50), "tail.2"),
}
for _side in ("L", "R"):
    BONES.update(_arm(_side))
    BONES.update(_leg(_side))
    BONES.update(_ear(_side))
BONES = {k: (Vector(v[0]), Vector(v[1]), v[2]) for k, v in BONES.items()}

# Order of the joints in the skin: parents before children, the contract's order.
JOINT_ORDER = ["root", "hips", "spine", "chest", "neck", "head", "ear.L", "ear.R",
               "shoulder.L", "upper_arm.L", "forearm.L", "hand.L",
               "shoulder.R", "upper_arm.R", "forearm.R", "hand.R",
               "thigh.L", "shin.L", "foot.L", "thigh.R", "shin.R", "foot.R",
               "tail.1", "tail.2", "tail.3"]


def build_armature(name, bones, order):
    data = bpy.data.armatures.new(name)
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    for b in order:
        head, tail, parent = bones[b]
        eb = data.edit_bones.new(b)
        eb.head, eb.tail = head, tail
        eb.roll = 0.0
        if parent:
            eb.parent = data.edit_bones[parent]
        eb.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in obj.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return obj


# ---------------------------------------------------------------------------------------------
# Elvarn's body

HEAD_C = Vector((0, 0, 1.04))
HEAD_R = (0.275, 0.245, 0.25)


def build_elvarn_mesh():
    m = MeshBuilder()
    fur = make_material("Fur", "#9AA6F2", 0.8)
    cream = make_material("Cream", "#FFF2DF", 0.8)
    pink = make_material("Pink", "#FFA9C6", 0.7)
    blush = make_material("Blush", "#FF8FB3", 0.7)
    white = make_material("EyeWhite", "#FFFFFF", 0.25)
    iris = make_material("Iris", "#D9892E", 0.3)
    pupil = make_material("Pupil", "#22152E", 0.3)
    dark = make_material("Lash", "#2B1B36", 0.6)
    mouth = make_material("Mouth", "#6A2236", 0.6)
    tongue = make_material("Tongue", "#FF7F96", 0.6)
    scarf = make_material("Scarf", "#FF7E5F", 0.85)
    shine = make_material("Shine", "#FFFFFF", 0.2, emission="#FFFFFF")

    # Head: a wide ball with chubby cheeks.
    def head_shape(u):
        cheek = max(0.0, -u.z) * max(0.0, -u.y) * 0.10
        return 1.0 + cheek

    hv, hf = ellipsoid(HEAD_C, HEAD_R, 44, 26, shape=head_shape)
    m.add(hv, hf, fur, "head")
    head_surface = Surface(hv, hf)

    # Muzzle: a soft cream snout low on the face.
    muzzle_c = Vector((0, -0.165, 0.925))
    muzzle_r = (0.125, 0.085, 0.082)
    mv, mf = ellipsoid(muzzle_c, muzzle_r, 32, 16)
    mouth_open_muzzle = []
    for v in mv:
        d = v - muzzle_c
        drop = max(0.0, -d.z / muzzle_r[2]) * max(0.0, -d.y / muzzle_r[1]) ** 0.5
        mouth_open_muzzle.append(v + Vector((0, -0.004, -0.022)) * drop)
    m.add(mv, mf, cream, "head", keys={"mouth_open": mouth_open_muzzle})
    muzzle_surface = Surface(mv, mf)

    # Eyes: big domes with an amber iris, a dark pupil and two highlights. Closing squashes
    # the dome onto a smiling line under the lash, which slides down over it.
    for side in (1, -1):
        d = Vector((0.40 * side, -1.0, 0.02)).normalized()
        centre = HEAD_C + Vector((d.x * HEAD_R[0], d.y * HEAD_R[1], d.z * HEAD_R[2])) * 1.02
        u, v, n = frame_from(Vector((d.x / HEAD_R[0], d.y / HEAD_R[1], d.z / HEAD_R[2])))
        ex, ey, depth = 0.060, 0.074, 0.020
        rings = [0.12, 0.25, 0.38, 0.46, 0.56, 0.66, 0.74, 0.80, 0.88, 0.95, 1.0]
        params, faces = polar_patch(rings, 36)

        def eye_point(s, a, closed=0.0, happy=0.0):
            if s > 1.5:  # skirt: tucked into the head
                x, y, w = ex * math.cos(a), ey * math.sin(a), -0.012
            else:
                # the iris looks a little inwards and down, which reads as friendly
                x, y = ex * s * math.cos(a), ey * s * math.sin(a)
                w = depth * math.sqrt(max(0.0, 1 - s * s))
            line = -0.30 * ey - 0.22 * ey * (1 - (x / ex) ** 2)
            if closed:
                y = y + (line + y * 0.05 - y) * closed
                w = w * (1 - 0.8 * closed) - 0.004 * closed
            if happy and y < 0:
                y = y * (1 - 0.35 * happy)
            p = centre + u * x * side + v * y
            return head_surface.place(p, n, 0.0) + n * w if s <= 1.5 else p + n * (w + 0.004)

        def iris_mat(face):
            s = min(params[i][0] for i in face)
            if s < 0.38:
                return pupil
            if s < 0.74:
                return iris
            return white

        base = [eye_point(s, a) for s, a in params]
        closed = [eye_point(s, a, closed=1.0) for s, a in params]
        happy = [eye_point(s, a, happy=1.0) for s, a in params]
        m.add(base, faces, [iris_mat(f) for f in faces], "head",
              keys={"eyes_closed": closed, "smile": happy}, outward=n)

        # highlights: two small discs on the dome's upper outer part
        for (hx, hy, hr) in ((0.38, 0.42, 0.26), (-0.30, -0.38, 0.12)):
            hp, hfaces = polar_patch([0.5, 1.0], 12, skirt=False)
            def shine_point(s, a, closed=0.0):
                x = ex * (hx + hr * s * math.cos(a) * 0.8)
                y = ey * (hy + hr * s * math.sin(a))
                ss = math.sqrt((x / ex) ** 2 + (y / ey) ** 2)
                w = depth * math.sqrt(max(0.0, 1 - ss * ss)) + 0.0015
                line = -0.30 * ey - 0.22 * ey * (1 - (x / ex) ** 2)
                if closed:
                    y = y + (line - y) * closed
                    w = w * (1 - 0.8 * closed) - 0.008 * closed
                p = centre + u * x * side + v * y
                return head_surface.place(p, n, 0.0) + n * w
            m.add([shine_point(s, a) for s, a in hp], hfaces, shine, "head",
                  keys={"eyes_closed": [shine_point(s, a, 1.0) for s, a in hp]}, outward=n)

        # upper lash: a dark band along the top rim with a little flick at the outer corner
        steps = 28
        lash_v, lash_f = [], []
        closed_v = []
        for i in range(steps + 1):
            a = math.radians(-8 + 196 * i / steps)  # outer corner (a<0) over the top to the inner
            x, y = ex * math.cos(a), ey * math.sin(a)
            flick = max(0.0, 1 - i / 6.0)
            thick = 0.0065 + 0.004 * math.sin(math.pi * i / steps) + 0.006 * flick
            for k, r in enumerate((1.0, 1.0 + thick / ey)):
                px, py = x * (r if k else 0.93), y * (r if k else 0.93)
                if flick and k:
                    px += 0.008 * flick
                    py += 0.006 * flick
                lash_v.append((px, py))
            if i:
                b = (i - 1) * 2
                lash_f.append((b, b + 2, b + 3, b + 1))

        def lash_point(px, py, closed):
            s2 = min(1.0, (px / ex) ** 2 + (py / ey) ** 2)
            w = depth * math.sqrt(max(0.0, 1 - s2)) + 0.0025
            if closed:
                xn = max(-1.0, min(1.0, px / ex))
                line = -0.30 * ey - 0.22 * ey * (1 - xn ** 2)
                dy = py - (ey * math.sin(math.asin(max(-1, min(1, py / ey)))))
                py = line + (py - ey * math.sqrt(max(0.0, 1 - xn ** 2))) * 0.6 + dy * 0
                w = depth * math.sqrt(max(0.0, 1 - xn ** 2)) * 0.25 + 0.0025
            p = centre + u * px * side + v * py
            return head_surface.place(p, n, 0.0) + n * w

        verts = [lash_point(px, py, 0) for px, py in lash_v]
        closed_v = [lash_point(px, py, 1) for px, py in lash_v]
        m.add(verts, lash_f, dark, "head", keys={"eyes_closed": closed_v}, outward=n)

        # cheek blush: a flat pink oval that rises with the smile
        cd = Vector((0.66 * side, -0.75, -0.30)).normalized()
        cc = HEAD_C + Vector((cd.x * HEAD_R[0], cd.y * HEAD_R[1], cd.z * HEAD_R[2]))
        cu, cv, cn = frame_from(Vector((cd.x / HEAD_R[0], cd.y / HEAD_R[1], cd.z / HEAD_R[2])))
        cp, cfaces = polar_patch([0.5, 1.0], 20, skirt=False)

        def cheek_point(s, a, smile=0.0):
            x, y = 0.045 * s * math.cos(a), 0.026 * s * math.sin(a)
            y += 0.012 * smile
            p = cc + cu * x + cv * y
            return head_surface.place(p, cn, 0.003 + 0.002 * smile)
        m.add([cheek_point(s, a) for s, a in cp], cfaces, blush, "head",
              keys={"smile": [cheek_point(s, a, 1.0) for s, a in cp]}, outward=cn)

    # Nose: a small soft pink button at the top of the muzzle.
    nose_c = muzzle_surface.place(Vector((0, -0.20, 0.965)), Vector((0, -1, 0.35)).normalized(), 0.004)
    nv_, nf_ = ellipsoid(nose_c, (0.024, 0.014, 0.016), 16, 8)
    m.add(nv_, nf_, pink, "head")

    # Mouth: a dark lens on the muzzle, a small smiling line at rest; it opens into an oval
    # with a tongue, and the smile lifts its corners.
    mo = Vector((0, -0.245, 0.912))
    mn = Vector((0, -1, -0.15)).normalized()
    mu, mvv, mnn = frame_from(mn)
    mparams, mfaces = polar_patch([0.2, 0.4, 0.6, 0.8, 0.92, 1.0], 32)

    def mouth_point(s, a, open_=0.0, smile=0.0):
        skirt = s > 1.5
        s = 1.0 if skirt else s
        width = 0.040 + 0.010 * smile + 0.002 * open_
        x = width * s * math.cos(a)
        xn = x / width
        height = 0.0028 + 0.040 * open_
        y = height * s * math.sin(a) - 0.016 * open_ * (1 - 0.3 * smile)
        y += (0.010 + 0.020 * smile) * xn * xn - 0.004 * smile
        if open_ and smile:
            y += 0.012 * smile * open_ * max(0.0, math.sin(a))  # open smile: a D shape
        w = 0.002 if not skirt else -0.006
        p = mo + mu * x + mvv * y
        return muzzle_surface.place(p, mnn, w + 0.001 * (1 - s * s))

    def mouth_mat(face):
        ys = [mparams[i] for i in face]
        low = all(math.sin(a) < -0.25 and s > 0.35 for s, a in ys)
        return tongue if low else mouth

    m.add([mouth_point(s, a) for s, a in mparams], mfaces, [mouth_mat(f) for f in mfaces], "head",
          keys={"mouth_open": [mouth_point(s, a, open_=1.0) for s, a in mparams],
                "smile": [mouth_point(s, a, smile=1.0) for s, a in mparams]}, outward=mnn)

    # Ears: long soft leaves with a pink inside.
    for side in ("L", "R"):
        s = 1 if side == "L" else -1
        base, tip = BONES["ear." + side][0], BONES["ear." + side][1]
        d = (tip - base).normalized()
        up = Vector((0, 0, 1))
        side_v = d.cross(up).normalized()
        if side_v.y > 0:
            side_v = -side_v  # the leaf's face, towards the front on both sides
        normal = side_v.cross(d).normalized()  # up across the leaf
        if normal.z < 0:
            normal = -normal
        bend = -side_v * 0.015 - normal * 0.01
        pts = [base - d * 0.03, base + d * 0.09, base + d * 0.21 + bend, tip + bend * 2.2]
        radii = [(0.048, 0.028), (0.080, 0.026), (0.066, 0.020), (0.010, 0.008)]
        ev, ef, et = sweep(pts, radii, side_v, rings=18, segs=16, cap_rings=3)

        def ear_w(p, i, et=et, side=side):
            t = max(0.0, min(1.0, (et[i] - 0.12) / 0.25))
            t = t * t * (3 - 2 * t)
            return {"ear." + side: t, "head": 1 - t}
        m.add(ev, ef, fur, ear_w)
        ipts = [p + side_v * 0.017 for p in pts[1:]]
        iv, if_, it = sweep(ipts, [(0.058, 0.012), (0.048, 0.010), (0.006, 0.004)], side_v, rings=12,
                            segs=12, cap_rings=2)

        def inner_w(p, i, it=it, side=side):
            t = max(0.0, min(1.0, (0.25 + 0.75 * it[i] - 0.12) / 0.25))
            t = t * t * (3 - 2 * t)
            return {"ear." + side: t, "head": 1 - t}
        m.add(iv, if_, pink, inner_w)

    # A tuft of three soft locks on top of the head, the middle one curling forwards.
    for lx, lean, size in ((0.0, 0.0, 1.0), (0.045, 0.5, 0.7), (-0.045, -0.5, 0.7)):
        root_p = HEAD_C + Vector((lx, 0.02, 0.235))
        lock = [root_p, root_p + Vector((lean * 0.03, -0.01, 0.06 * size)),
                root_p + Vector((lean * 0.05, -0.05 * size, 0.085 * size)),
                root_p + Vector((lean * 0.055, -0.075 * size, 0.06 * size))]
        lv, lf, _ = sweep(lock, [(0.04 * size, 0.04 * size), (0.03 * size, 0.03 * size),
                                 (0.02 * size, 0.02 * size), (0.012 * size, 0.012 * size)],
                          Vector((1, 0, 0)), rings=10, segs=10, cap_rings=2)
        m.add(lv, lf, fur, "head")

    # Body: a soft pear from the hips to the neck.
    body_pts = [(0, 0.01, 0.31), (0, 0.0, 0.42), (0, -0.005, 0.55), (0, 0.0, 0.68), (0, 0.01, 0.80)]
    body_r = [(0.135, 0.115), (0.175, 0.155), (0.17, 0.15), (0.135, 0.12), (0.09, 0.085)]
    bv, bf, _ = sweep(body_pts, body_r, Vector((0, -1, 0)), rings=22, segs=30, cap_rings=5)
    trunk = chain_weights(["hips", "spine", "chest", "neck", "thigh.L", "thigh.R"],
                          power=4, squash=(0.35, 0.35, 1.0),
                          scale={"thigh.L": 0.25, "thigh.R": 0.25, "neck": 0.6})
    m.add(bv, bf, fur, trunk)
    body_surface = Surface(bv, bf)

    # Cream belly patch.
    bp, bfaces = polar_patch([0.2, 0.4, 0.6, 0.8, 1.0], 28, skirt=False)
    belly = []
    for s_, a in bp:
        x, z = 0.105 * s_ * math.cos(a), 0.52 + 0.14 * s_ * math.sin(a)
        belly.append(body_surface.place(Vector((x, -0.1, z)), Vector((0, -1, 0)), 0.003))
    m.add(belly, bfaces, cream, trunk, outward=Vector((0, -1, 0)))

    # Scarf: a plump ring round the neck with a short hanging end.
    ring = []
    for i in range(12):
        a = 2 * math.pi * i / 12
        ring.append(Vector((0.105 * math.sin(a), -0.095 * math.cos(a) + 0.005, 0.775 - 0.012 * math.cos(a))))
    sv, sf = torus_from_ring(ring, 0.032, 12)
    m.add(sv, sf, scarf, chain_weights(["chest", "neck"], power=2))
    tail_pts = [Vector((0.07, -0.07, 0.77)), Vector((0.10, -0.10, 0.70)), Vector((0.11, -0.11, 0.63))]
    tv, tf, _ = sweep(tail_pts, [(0.03, 0.012), (0.032, 0.01), (0.034, 0.01)], Vector((0, -1, 0)),
                      rings=6, segs=10, cap_rings=2)
    m.add(tv, tf, scarf, chain_weights(["chest", "neck"], power=2))

    # Arms with mitten hands.
    for side in ("L", "R"):
        s = 1 if side == "L" else -1
        sh, up, el, wr, tip = (BONES["shoulder." + side][0], BONES["upper_arm." + side][0],
                               BONES["forearm." + side][0], BONES["hand." + side][0],
                               BONES["hand." + side][1])
        pts = [up + (up - el).normalized() * 0.01, el, wr]
        av, af, _ = sweep(pts, [(0.052, 0.052), (0.043, 0.043), (0.036, 0.036)], Vector((0, -1, 0)),
                          rings=18, segs=16, cap_rings=3)
        m.add(av, af, fur, chain_weights(["chest", "shoulder." + side, "upper_arm." + side,
                                          "forearm." + side, "hand." + side], power=4,
                                         scale={"chest": 0.15, "shoulder." + side: 0.5, "hand." + side: 0.5}))
        hd = (tip - wr).normalized()
        palm_n = Vector((0, -1, 0))  # the palm faces forward-in at rest
        side_axis = hd.cross(palm_n).normalized()
        hc = wr + hd * 0.055
        rot = Matrix((side_axis, palm_n, hd)).transposed()
        hv_, hf_ = ellipsoid(Vector((0, 0, 0)), (0.050, 0.030, 0.058), 20, 12)
        hv_ = [hc + rot @ v for v in hv_]
        if rot.determinant() < 0:  # (side, palm, along) is a mirrored frame: turn the faces back out
            hf_ = [tuple(reversed(f)) for f in hf_]
        m.add(hv_, hf_, cream, chain_weights(["forearm." + side, "hand." + side], power=6,
                                             scale={"forearm." + side: 0.2}))
        thumb_base = hc + rot @ Vector((-0.032 * s * -1 * -1, -0.01, -0.012))
        thumb_base = hc - side_axis * 0.030 * s + palm_n * (-0.006) - hd * 0.012
        thumb_tip = thumb_base - side_axis * 0.022 * s + hd * 0.030 - palm_n * 0.012
        thv, thf, _ = sweep([thumb_base, thumb_tip], [(0.018, 0.016), (0.014, 0.013)], palm_n,
                            rings=4, segs=10, cap_rings=3)
        m.add(thv, thf, cream, "hand." + side)

    # Legs and big soft feet.
    for side in ("L", "R"):
        s = 1 if side == "L" else -1
        hip, knee, ankle, toe = (BONES["thigh." + side][0], BONES["shin." + side][0],
                                 BONES["foot." + side][0], BONES["foot." + side][1])
        pts = [hip + Vector((0, 0, 0.03)), knee, ankle + Vector((0, 0, 0.01))]
        lv, lf, _ = sweep(pts, [(0.07, 0.07), (0.052, 0.052), (0.045, 0.045)], Vector((0, -1, 0)),
                          rings=14, segs=16, cap_rings=3)
        m.add(lv, lf, fur, chain_weights(["hips", "thigh." + side, "shin." + side, "foot." + side],
                                         power=4, scale={"hips": 0.4, "foot." + side: 0.4}))
        fc = Vector((ankle.x + 0.005 * s, -0.045, 0.042))
        fv, ff = ellipsoid(fc, (0.062, 0.105, 0.045), 24, 12,
                           shape=lambda u: 1.0 - 0.25 * max(0.0, -u.z) ** 3)
        fv = [Vector((v.x, v.y, max(v.z, 0.002))) for v in fv]
        m.add(fv, ff, cream, chain_weights(["shin." + side, "foot." + side], power=6,
                                           scale={"shin." + side: 0.3}))

    # Tail: a long curling tail with a cream tuft.
    tpts = [BONES["tail.1"][0] + Vector((0, -0.04, 0.01)), BONES["tail.2"][0], BONES["tail.3"][0],
            BONES["tail.3"][1]]
    tv2, tf2, _ = sweep(tpts, [(0.05, 0.05), (0.038, 0.038), (0.032, 0.032), (0.028, 0.028)],
                        Vector((1, 0, 0)), rings=20, segs=14, cap_rings=3)
    m.add(tv2, tf2, fur, chain_weights(["hips", "tail.1", "tail.2", "tail.3"], power=4,
                                       scale={"hips": 0.3}))
    tip_d = (BONES["tail.3"][1] - BONES["tail.3"][0]).normalized()
    tuft_c = BONES["tail.3"][1] + tip_d * 0.035
    rot = Vector((0, 0, 1)).rotation_difference(tip_d).to_matrix().to_4x4()
    tuv, tuf = ellipsoid(Vector((0, 0, 0)), (0.055, 0.055, 0.075), 20, 12, matrix=None,
                         shape=lambda u: 1.0 + 0.08 * math.sin(5 * math.atan2(u.y, u.x)) * (1 - abs(u.z)))
    tuv = [tuft_c + rot.to_3x3() @ v for v in tuv]
    m.add(tuv, tuf, cream, "tail.3")
    return m


def torus_from_ring(ring, r, segs):
    verts, faces = [], []
    n = len(ring)
    dense = catmull_rom(ring + ring[:3], 4 * (n + 3))[4:4 + 4 * n]
    n = len(dense)
    for i, c in enumerate(dense):
        t = (dense[(i + 1) % n] - dense[i - 1]).normalized()
        out = Vector((c.x, c.y, 0)).normalized()
        b = t.cross(out).normalized()
        for j in range(segs):
            a = 2 * math.pi * j / segs
            verts.append(c + out * (r * math.cos(a)) + b * (r * 0.8 * math.sin(a)))
    for i in range(n):
        for j in range(segs):
            a, b = i * segs + j, i * segs + (j + 1) % segs
            c, d = ((i + 1) % n) * segs + (j + 1) % segs, ((i + 1) % n) * segs + j
            faces.append((a, b, c, d))
    return verts, faces


# ---------------------------------------------------------------------------------------------
# Baking clips into actions


def bake_clip(arm, clip_name, frames, shape_obj=None):
    """frames: list of {bone: (Quaternion, Vector or None)} plus "_shapes": {name: weight}."""
    action = bpy.data.actions.new(clip_name)
    action.use_fake_user = True
    n = len(frames)
    for bone in arm.pose.bones.keys():
        rots = [f[bone][0] for f in frames]
        for i in range(1, n):
            if rots[i].dot(rots[i - 1]) < 0:
                rots[i] = -rots[i]
        path = 'pose.bones["%s"].rotation_quaternion' % bone
        for c in range(4):
            fc = action.fcurves.new(path, index=c, action_group=bone)
            fc.keyframe_points.add(n)
            co = []
            for i in range(n):
                co += [float(i), rots[i][c]]
            fc.keyframe_points.foreach_set("co", co)
            fc.keyframe_points.foreach_set("interpolation", [1] * n)  # LINEAR
            fc.update()
        if frames[0][bone][1] is not None:
            path = 'pose.bones["%s"].location' % bone
            for c in range(3):
                fc = action.fcurves.new(path, index=c, action_group=bone)
                fc.keyframe_points.add(n)
                co = []
                for i in range(n):
                    co += [float(i), frames[i][bone][1][c]]
                fc.keyframe_points.foreach_set("co", co)
                fc.keyframe_points.foreach_set("interpolation", [1] * n)
                fc.update()
    track = arm.animation_data.nla_tracks.new()
    track.name = clip_name
    strip = track.strips.new(clip_name, 0, action)
    strip.name = clip_name
    track.mute = False

    if shape_obj is not None and "_shapes" in frames[0]:
        key = shape_obj.data.shape_keys
        sact = bpy.data.actions.new(clip_name + "_face")
        sact.use_fake_user = True
        for name in frames[0]["_shapes"]:
            fc = sact.fcurves.new('key_blocks["%s"].value' % name)
            fc.keyframe_points.add(n)
            co = []
            for i in range(n):
                co += [float(i), max(0.0, min(1.0, frames[i]["_shapes"][name]))]
            fc.keyframe_points.foreach_set("co", co)
            fc.keyframe_points.foreach_set("interpolation", [1] * n)
            fc.update()
        t2 = key.animation_data.nla_tracks.new()
        t2.name = clip_name
        st = t2.strips.new(clip_name, 0, sact)
        st.name = clip_name


def export(path, objects):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", use_selection=True, export_yup=True,
        export_apply=False, export_animations=True, export_frame_range=False,
        export_force_sampling=True, export_nla_strips=True, export_def_bones=False,
        export_optimize_animation_size=True, export_skins=True, export_all_influences=False,
        export_morph=True, export_morph_normal=True, export_colors=False, export_extras=False,
        export_texcoords=True, export_normals=True, export_cameras=False, export_lights=False)


def rest_face_weights(path):
    """Sets every mesh's default morph weights to 0 in a written .glb (JSON chunk only)."""
    import json
    import struct
    with open(path, "rb") as f:
        data = f.read()
    jlen = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + jlen])
    rest = data[20 + jlen:]
    for mesh in doc.get("meshes", []):
        if "weights" in mesh:
            mesh["weights"] = [0] * len(mesh["weights"])
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + len(rest))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text + rest
    with open(path, "wb") as f:
        f.write(out)


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    return scene


def make_elvarn(out):
    reset_scene()
    arm = build_armature("Elvarn", BONES, JOINT_ORDER)
    builder = build_elvarn_mesh()
    body = builder.build("ElvarnBody", arm, key_order=("mouth_open", "eyes_closed", "smile"))
    body.data.name = "Elvarn"
    arm.animation_data_create()
    body.data.shape_keys.animation_data_create()
    rig = clips.Rig(BONES, {b: arm.data.bones[b].matrix_local.to_3x3() for b in BONES}, FPS)
    only = os.environ.get("ELVARN_CLIPS", "").split(",")  # to try a few clips quickly
    for clip in clips.all_clips():
        if only != [""] and clip.name not in only:
            continue
        frames = rig.bake(clip)
        bake_clip(arm, clip.name, frames, body)
    arm.animation_data.action = None
    body.data.shape_keys.animation_data.action = None
    for pb in arm.pose.bones:
        pb.rotation_quaternion = Quaternion()
        pb.location = Vector()
    path = os.path.join(out, "elvarn.glb")
    export(path, [arm, body])
    # the exporter takes the default weights from whatever the clips' tracks left on the keys
    rest_face_weights(path)
    print("elvarn triangles", builder.triangles())


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    out = os.path.abspath(argv[0] if argv else os.path.join(os.path.dirname(__file__), "..", "content", "MODEL"))
    os.makedirs(out, exist_ok=True)
    only = argv[1:]
    import character_props as props
    if not only or "elvarn" in only:
        make_elvarn(out)
    for name in ("chair", "table", "portal", "fairy"):
        if not only or name in only:
            reset_scene()
            getattr(props, "make_" + name)(sys.modules[__name__], out)


if __name__ == "__main__":
    main()
