"""The chair, table, portal frame and fairy (used by make-character.py).

Each prop has its origin on the floor at its footprint's centre (the fairy at its own centre).
Blender's +X is the engine's -x: the chair's back rest on the engine's -x side sits at +X here.
"""
import math
import os

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector


def rounded_box(centre, size, bevel=0.01, segments=2):
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=Vector(size), verts=bm.verts)
    bmesh.ops.translate(bm, vec=Vector(centre), verts=bm.verts)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=segments, affect="EDGES",
                        profile=0.5)
    verts = [v.co.copy() for v in bm.verts]
    faces = [tuple(v.index for v in f.verts) for f in bm.faces]
    bm.free()
    return verts, faces


def cylinder(centre, radius, height, segs=16, r_top=None, bevel=0.004):
    bm = bmesh.new()
    bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=segs, radius1=radius,
                          radius2=r_top if r_top is not None else radius, depth=height)
    bmesh.ops.translate(bm, vec=Vector(centre), verts=bm.verts)
    if bevel > 0:
        rims = [e for e in bm.edges if len(e.link_faces) == 2 and
                abs(e.link_faces[0].normal.dot(e.link_faces[1].normal)) < 0.5]
        bmesh.ops.bevel(bm, geom=rims, offset=bevel, segments=2, affect="EDGES", profile=0.5)
    verts = [v.co.copy() for v in bm.verts]
    faces = [tuple(v.index for v in f.verts) for f in bm.faces]
    bm.free()
    return verts, faces


def finish(mod, builder, name, out, smooth_angle=40):
    obj = builder.build(name)
    mesh = obj.data
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(smooth_angle)
    for p in mesh.polygons:
        p.use_smooth = True
    mod.export(os.path.join(out, name.lower() + ".glb"), [obj])
    print(name, "triangles", builder.triangles())


def make_chair(mod, out):
    b = mod.MeshBuilder()
    wood = mod.make_material("ChairWood", "#C98A4F", 0.7)
    dark = mod.make_material("ChairWoodDark", "#9A5F33", 0.7)
    cushion = mod.make_material("Cushion", "#7FC8B8", 0.9)
    b.add(*rounded_box((0, 0, 0.39), (0.40, 0.40, 0.04), 0.012), wood, "none")
    cv, cf = rounded_box((-0.01, 0, 0.425), (0.36, 0.36, 0.03), 0.013, 3)
    b.add(cv, cf, cushion, "none")
    for x in (-0.17, 0.17):
        for y in (-0.17, 0.17):
            b.add(*cylinder((x, y, 0.185), 0.022, 0.37, 12, r_top=0.026), dark, "none")
    # back rest on +X: two posts, a rounded top rail and a heart-ish middle slat
    for y in (-0.17, 0.17):
        b.add(*cylinder((0.175, y, 0.65), 0.02, 0.50, 12), dark, "none")
    b.add(*rounded_box((0.175, 0, 0.845), (0.04, 0.40, 0.09), 0.018, 3), wood, "none")
    b.add(*rounded_box((0.175, 0, 0.62), (0.03, 0.10, 0.34), 0.01), wood, "none")
    finish(mod, b, "Chair", out)


def make_table(mod, out):
    b = mod.MeshBuilder()
    wood = mod.make_material("TableWood", "#B7794A", 0.6)
    dark = mod.make_material("TableWoodDark", "#85512C", 0.7)
    cloth = mod.make_material("TableRunner", "#F4D8E6", 0.9)
    book = mod.make_material("Book", "#5D7FD6", 0.8)
    book2 = mod.make_material("Book2", "#E8B04B", 0.8)
    pages = mod.make_material("Pages", "#FFF6E4", 0.9)
    b.add(*rounded_box((0, 0, 0.70), (0.60, 0.50, 0.04), 0.014, 3), wood, "none")
    b.add(*rounded_box((0, 0, 0.665), (0.54, 0.44, 0.05), 0.008), dark, "none")
    for x in (-0.25, 0.25):
        for y in (-0.20, 0.20):
            b.add(*cylinder((x, y, 0.335), 0.026, 0.67, 12, r_top=0.032), dark, "none")
    # a runner across the top and two books on the far corner
    b.add(*rounded_box((0, 0, 0.7215), (0.12, 0.52, 0.003), 0.001, 1), cloth, "none")
    b.add(*rounded_box((-0.22, 0.14, 0.736), (0.12, 0.16, 0.03), 0.004), book, "none")
    b.add(*rounded_box((-0.216, 0.14, 0.736), (0.115, 0.15, 0.022), 0.002, 1), pages, "none")
    b.add(*rounded_box((-0.22, 0.14, 0.764), (0.10, 0.13, 0.026), 0.004), book2, "none")
    finish(mod, b, "Table", out)


def make_portal(mod, out):
    b = mod.MeshBuilder()
    stone = mod.make_material("PortalStone", "#9C93B8", 0.85)
    trim = mod.make_material("PortalTrim", "#6E6690", 0.8)
    gem = mod.make_material("PortalGem", "#8FE8FF", 0.2, emission="#59C8FF")
    # Parts that overlap never share a plane: coplanar faces of two parts z-fight (flicker, stripes).
    # The posts start inside the plinths and end inside the beam; the beam stands 5 mm proud of
    # the posts at the front and back and 10 mm at the sides; the plinths' and caps' inner faces sit
    # 5 mm inside the posts' inner faces.
    for s in (-1, 1):
        x = 0.58 * s
        b.add(*rounded_box((x, 0, 0.96), (0.16, 0.16, 1.88), 0.02, 2), stone, "none")
        # plinths and caps reach outwards only, the opening stays 1.0 wide
        b.add(*rounded_box((x + 0.0175 * s, 0, 0.05), (0.185, 0.20, 0.10), 0.015, 2), trim, "none")
        b.add(*rounded_box((x + 0.0175 * s, 0, 1.62), (0.185, 0.19, 0.05), 0.012, 2), trim, "none")
        for k in range(3):
            b.add(*rounded_box((x, -0.081, 0.45 + 0.4 * k), (0.06, 0.006, 0.06), 0.004, 1), gem, "none")
    b.add(*rounded_box((0, 0, 1.88), (1.34, 0.17, 0.16), 0.02, 2), stone, "none")
    b.add(*rounded_box((0, 0, 1.975), (1.40, 0.19, 0.04), 0.012, 2), trim, "none")
    gv, gf = mod.ellipsoid(Vector((0, -0.085, 1.88)), (0.05, 0.02, 0.06), 16, 10)
    b.add(gv, gf, gem, "none")
    finish(mod, b, "Portal", out, smooth_angle=35)


FAIRY_BONES = {
    "fairy": ((0, 0, -0.07), (0, 0, -0.05), None),
    "body": ((0, 0, -0.04), (0, 0, 0.02), "fairy"),
    "head": ((0, 0, 0.02), (0, 0, 0.07), "body"),
    "wing.L": ((0.008, 0.012, 0.01), (0.06, 0.03, 0.05), "body"),
    "wing.R": ((-0.008, 0.012, 0.01), (-0.06, 0.03, 0.05), "body"),
}


def make_fairy(mod, out):
    bones = {k: (Vector(v[0]), Vector(v[1]), v[2]) for k, v in FAIRY_BONES.items()}
    arm = mod.build_armature("Fairy", bones, list(FAIRY_BONES))
    b = mod.MeshBuilder()
    skin = mod.make_material("FairySkin", "#FFE3D3", 0.6)
    dress = mod.make_material("FairyDress", "#B6F0C8", 0.7, emission="#3E7A52")
    hair = mod.make_material("FairyHair", "#FFD36E", 0.6)
    wing = mod.make_material("FairyWing", "#CFF6FF", 0.2, emission="#7FDFFF")
    eye = mod.make_material("FairyEye", "#3B2A4A", 0.4)
    hv, hf = mod.ellipsoid(Vector((0, 0, 0.04)), (0.022, 0.021, 0.022), 16, 10)
    b.add(hv, hf, skin, "head")
    hv, hf = mod.ellipsoid(Vector((0, 0.003, 0.046)), (0.024, 0.023, 0.02), 16, 10,
                           shape=lambda u: 1.0 if u.z > -0.2 or u.y > 0 else 0.0)
    b.add(hv, hf, hair, "head")
    for s in (-1, 1):
        ev, ef = mod.ellipsoid(Vector((0.008 * s, -0.019, 0.038)), (0.004, 0.003, 0.005), 8, 6)
        b.add(ev, ef, eye, "head")
    dv, df, _ = mod.sweep([Vector((0, 0, 0.018)), Vector((0, 0, -0.01)), Vector((0, 0, -0.045))],
                          [(0.010, 0.010), (0.018, 0.016), (0.026, 0.024)], Vector((0, -1, 0)),
                          rings=8, segs=14, cap_rings=2)
    b.add(dv, df, dress, "body")
    for s, side in ((1, "L"), (-1, "R")):
        for (tip, size) in (((0.065, 0.02, 0.045), 1.0), ((0.05, 0.02, -0.02), 0.7)):
            base = Vector((0.006 * s, 0.012, 0.008))
            t = Vector((tip[0] * s, tip[1], tip[2]))
            wv, wf, _ = mod.sweep([base, base.lerp(t, 0.55), t],
                                  [(0.004, 0.002), (0.022 * size, 0.002), (0.004, 0.002)],
                                  Vector((0, 1, 0)), rings=8, segs=10, cap_rings=2)
            b.add(wv, wf, wing, "wing." + side)
    # little arms held out, pointed ears, pink cheeks and a bun of hair
    cheek = mod.make_material("FairyCheek", "#FF9BB8", 0.6)
    for s in (-1, 1):
        side = "L" if s > 0 else "R"
        av, af, _ = mod.sweep([Vector((0.012 * s, -0.002, 0.012)), Vector((0.026 * s, -0.008, 0.0)),
                               Vector((0.034 * s, -0.012, 0.008))],
                              [(0.004, 0.004), (0.0035, 0.0035), (0.004, 0.004)], Vector((0, -1, 0)),
                              rings=5, segs=8, cap_rings=2)
        b.add(av, af, skin, "body")
        ev, ef, _ = mod.sweep([Vector((0.019 * s, 0.0, 0.042)), Vector((0.03 * s, 0.004, 0.054))],
                              [(0.006, 0.003), (0.001, 0.001)], Vector((0, -1, 0)), rings=3, segs=8, cap_rings=2)
        b.add(ev, ef, skin, "head")
        bv_, bf_ = mod.ellipsoid(Vector((0.007 * s, -0.0215, 0.031)), (0.0045, 0.002, 0.003), 8, 6)
        b.add(bv_, bf_, cheek, "head")
    bun, bunf = mod.ellipsoid(Vector((0, 0.012, 0.066)), (0.012, 0.012, 0.011), 12, 8)
    b.add(bun, bunf, hair, "head")
    body = b.build("FairyBody", arm)
    arm.animation_data_create()
    frames = []
    n = 30
    for i in range(n + 1):
        t = i / n
        flap = math.sin(2 * math.pi * 4 * t)
        bob = math.sin(2 * math.pi * t)
        f = {}
        for name in FAIRY_BONES:
            f[name] = (Quaternion(), None)
        B = {k: arm.data.bones[k].matrix_local.to_3x3() for k in FAIRY_BONES}

        def local(bone, rot):
            return (B[bone].transposed() @ rot @ B[bone]).to_quaternion()
        f["fairy"] = (Quaternion(), B["fairy"].transposed() @ Vector((0, 0, 0.012 * bob)))
        f["body"] = (local("body", Matrix.Rotation(math.radians(6 * math.sin(2 * math.pi * t + 1)), 3, "X")), None)
        f["head"] = (local("head", Matrix.Rotation(math.radians(5 * math.sin(2 * math.pi * t)), 3, "Y")), None)
        for side, s in (("L", 1), ("R", -1)):
            rot = Matrix.Rotation(math.radians(-38 * flap * s), 3, "Y") @ Matrix.Rotation(math.radians(-10), 3, "Z")
            f["wing." + side] = (local("wing." + side, rot), None)
        frames.append(f)
    mod.bake_clip(arm, "Fly", frames)
    arm.animation_data.action = None
    mod.export(os.path.join(out, "fairy.glb"), [arm, body])
    print("Fairy triangles", b.triangles())
