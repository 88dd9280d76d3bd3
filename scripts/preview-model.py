"""Renders stills of the exported character clips with the props, for looking at them.

    blender -b --factory-startup -P scripts/preview-model.py -- content/MODEL /tmp/stills [Clip ...]

Imports the .glb files again (so it also shows that they load back: skin, blend shapes, clips),
places the props as the world does, and writes one PNG per clip and time (Workbench renderer)
plus <clip>.png sheets when ImageMagick's montage is installed. Not used by the build.
"""
import math
import os
import subprocess
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still uses np.bool, which numpy 1.24 (Debian 12) no longer has.
if not hasattr(np, "bool"):
    np.bool = bool

TIMES = 5


def main():
    argv = sys.argv[sys.argv.index("--") + 1:]
    src, out = os.path.abspath(argv[0]), os.path.abspath(argv[1])
    wanted = argv[2:]
    os.makedirs(out, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    places = {"chair": (0.35, -0.05, 0), "table": (-0.45, -0.10, 0), "portal": (0, 0.9, 0)}
    for name, loc in places.items():
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(src, name + ".glb"))
        for o in set(bpy.data.objects) - before:
            if o.parent is None:
                o.location = Vector(loc)
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=os.path.join(src, "elvarn.glb"))
    new = set(bpy.data.objects) - before
    arm = next(o for o in new if o.type == "ARMATURE")
    body = next(o for o in new if o.type == "MESH")
    keys = body.data.shape_keys
    print("imported", arm.name, "bones", len(arm.data.bones), "shape keys",
          [k.name for k in keys.key_blocks] if keys else None, "vertex groups", len(body.vertex_groups))
    print("actions", sorted(a.name for a in bpy.data.actions))

    floor_mesh = bpy.data.meshes.new("floor")
    floor_mesh.from_pydata([(-3, -3, 0), (3, -3, 0), (3, 3, 0), (-3, 3, 0)], [], [(0, 1, 2, 3)])
    floor = bpy.data.objects.new("floor", floor_mesh)
    scene.collection.objects.link(floor)
    fm = bpy.data.materials.new("floor")
    fm.diffuse_color = (0.55, 0.52, 0.5, 1)
    floor_mesh.materials.append(fm)

    cam_data = bpy.data.cameras.new("cam")
    cam_data.lens = 40
    cam = bpy.data.objects.new("cam", cam_data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    scene.render.engine = "BLENDER_WORKBENCH"
    shading = scene.display.shading
    shading.light = "STUDIO"
    shading.color_type = "MATERIAL"
    shading.show_shadows = True
    shading.show_cavity = True
    scene.display.shadow_focus = 0.2
    scene.render.resolution_x = 480
    scene.render.resolution_y = 540
    scene.render.film_transparent = False
    scene.world = bpy.data.worlds.new("w")
    scene.world.color = (0.8, 0.85, 0.9)

    views = {"front": ((0.0, -2.9, 1.25), (0.0, 0.0, 0.62)),
             "side": ((-2.2, -1.5, 1.3), (0.0, 0.1, 0.62))}
    # the importer names actions "<clip>_<object>"; the armature's are OBJECT ones, the blend
    # shapes' KEY ones
    clips = sorted({a.name.split("_")[0] for a in bpy.data.actions})
    for base in clips:
        if wanted and base not in wanted:
            continue
        act = next(a for a in bpy.data.actions if a.name.split("_")[0] == base and a.id_root == "OBJECT")
        arm.animation_data.action = act
        face = next((a for a in bpy.data.actions if a.name.split("_")[0] == base and a.id_root == "KEY"), None)
        if keys and face:
            keys.animation_data_create()
            keys.animation_data.action = face
        start, end = act.frame_range
        frames = []
        for i in range(TIMES):
            f = start + (end - start) * i / (TIMES - 1)
            scene.frame_set(int(round(f)))
            for view, (loc, target) in views.items():
                if view == "side" and base not in ("Sleep", "Sleep2", "Getup", "Whisper", "Leave", "Magic"):
                    continue
                if base == "Leave":
                    loc = (loc[0] * 0.6 + 1.4, loc[1] - 0.5, loc[2] + 0.3)
                cam.location = Vector(loc)
                cam.rotation_euler = (Vector(target) - Vector(loc)).to_track_quat("-Z", "Y").to_euler()
                path = os.path.join(out, "%s_%s_%d.png" % (base, view, i))
                scene.render.filepath = path
                bpy.ops.render.render(write_still=True)
                frames.append(path)
        try:
            subprocess.run(["montage"] + frames + ["-tile", "%dx" % TIMES, "-geometry", "+2+2",
                                                  os.path.join(out, base + ".png")], check=False)
        except FileNotFoundError:
            pass


main()
