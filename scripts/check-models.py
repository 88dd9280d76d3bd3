#!/usr/bin/env python3
"""Lists what the character and prop files hold and checks them against what the engine expects.

Standard library only, no Blender:  scripts/check-models.py [content/MODEL]
Prints joints, blend shapes, clips with their durations, triangles, joint influences per vertex
and sizes; exits 1 with the reasons when a name, a duration or a limit is off, when a closed part
faces inwards or when two parts have overlapping coplanar faces.
"""
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mesh_faces  # noqa: E402

JOINTS = ["root", "hips", "spine", "chest", "neck", "head", "ear.L", "ear.R",
          "shoulder.L", "upper_arm.L", "forearm.L", "hand.L",
          "shoulder.R", "upper_arm.R", "forearm.R", "hand.R",
          "thigh.L", "shin.L", "foot.L", "thigh.R", "shin.R", "foot.R",
          "tail.1", "tail.2", "tail.3"]
SHAPES = ["mouth_open", "eyes_closed", "smile"]
CLIPS = {"Sleep": 4, "Sleep2": 8, "Getup": 6, "Idle": 5, "Idle1": 4, "Idle2": 5, "Idle3": 4.5,
         "Idle4": 6, "Idle5": 3.5, "Magic": 7, "Whisper": 3, "Whisper2": 5, "Leave": 9}
COMPONENTS = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Glb:
    def __init__(self, path):
        data = open(path, "rb").read()
        magic, version, length = struct.unpack_from("<III", data, 0)
        if magic != 0x46546C67 or version != 2 or length != len(data):
            raise ValueError("%s: not a glTF 2.0 binary" % path)
        jlen, jtype = struct.unpack_from("<II", data, 12)
        self.json = json.loads(data[20:20 + jlen])
        off = 20 + jlen
        blen, _btype = struct.unpack_from("<II", data, off)
        self.bin = data[off + 8:off + 8 + blen]
        self.size = len(data)

    def accessor(self, index):
        acc = self.json["accessors"][index]
        view = self.json["bufferViews"][acc["bufferView"]]
        fmt, size = COMPONENTS[acc["componentType"]]
        width = WIDTH[acc["type"]]
        stride = view.get("byteStride", size * width)
        start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        out = []
        for i in range(acc["count"]):
            vals = struct.unpack_from("<%d%s" % (width, fmt), self.bin, start + i * stride)
            if acc.get("normalized"):
                scale = {"B": 255.0, "H": 65535.0, "b": 127.0, "h": 32767.0}[fmt]
                vals = tuple(v / scale for v in vals)
            out.append(vals)
        return out


def describe(path, expect_character=False, expect_clip=None):
    problems = []
    g = Glb(path)
    j = g.json
    name = os.path.basename(path)
    print("== %s  (%.0f KiB)" % (name, g.size / 1024))
    nodes = j.get("nodes", [])
    tris = 0
    max_infl = 0
    worst_sum = 0.0
    morph_names = []
    for mesh in j.get("meshes", []):
        names = (mesh.get("extras") or {}).get("targetNames", [])
        if names:
            morph_names = names
        for prim in mesh["primitives"]:
            if prim.get("mode", 4) != 4:
                problems.append("%s: a primitive of %s is not triangles" % (name, mesh.get("name")))
            count = j["accessors"][prim["indices"]]["count"] if "indices" in prim else \
                j["accessors"][prim["attributes"]["POSITION"]]["count"]
            tris += count // 3
            attrs = prim["attributes"]
            if "WEIGHTS_0" in attrs:
                if "WEIGHTS_1" in attrs:
                    problems.append("%s: more than 4 influences (WEIGHTS_1)" % name)
                for w in g.accessor(attrs["WEIGHTS_0"]):
                    max_infl = max(max_infl, sum(1 for x in w if x > 1e-6))
                    worst_sum = max(worst_sum, abs(sum(w) - 1.0))
    print("  triangles %d, meshes %d, primitives %d, materials %d" % (
        tris, len(j.get("meshes", [])), sum(len(m["primitives"]) for m in j.get("meshes", [])),
        len(j.get("materials", []))))
    for skin in j.get("skins", []):
        joints = [nodes[i]["name"] for i in skin["joints"]]
        print("  skin joints (%d): %s" % (len(joints), ", ".join(joints)))
        print("  max influences per vertex %d, worst weight sum error %.4f" % (max_infl, worst_sum))
        if max_infl > 4 or worst_sum > 0.01:
            problems.append("%s: influences %d, weight sum error %.4f" % (name, max_infl, worst_sum))
        if expect_character:
            missing = [n for n in JOINTS if n not in joints]
            if missing:
                problems.append("%s: missing joints %s" % (name, missing))
            by_name = {n.get("name"): i for i, n in enumerate(nodes)}
            hips_parent = [n.get("name") for n in nodes if by_name.get("hips") in n.get("children", [])]
            if hips_parent != ["root"]:
                problems.append("%s: hips is not a child of root" % name)
    if morph_names:
        print("  blend shapes: %s" % ", ".join("%d %s" % (i, n) for i, n in enumerate(morph_names)))
    if expect_character and morph_names[:3] != SHAPES:
        problems.append("%s: blend shapes %s, expected %s" % (name, morph_names, SHAPES))
    for mat in j.get("materials", []):
        pbr = mat.get("pbrMetallicRoughness", {})
        colour = pbr.get("baseColorFactor", [1, 1, 1, 1])
        srgb = [round(255 * (c ** (1 / 2.2))) for c in colour[:3]]
        print("  material %-14s base colour #%02X%02X%02X%s" % (
            mat.get("name"), *srgb, " + texture" if "baseColorTexture" in pbr else ""))
    clips = {}
    for anim in j.get("animations", []):
        end = 0.0
        start = math.inf
        paths = set()
        for ch in anim["channels"]:
            s = anim["samplers"][ch["sampler"]]
            acc = j["accessors"][s["input"]]
            end = max(end, acc["max"][0])
            start = min(start, acc["min"][0])
            paths.add(ch["target"]["path"])
        clips[anim["name"]] = end
        print("  clip %-9s %5.2f s  (from %.2f, %d channels: %s)" % (
            anim["name"], end, start, len(anim["channels"]), "/".join(sorted(paths))))
        if start > 1e-4:
            problems.append("%s: clip %s starts at %.3f" % (name, anim["name"], start))
    if expect_character:
        for clip, dur in CLIPS.items():
            if clip not in clips:
                problems.append("%s: clip %s missing" % (name, clip))
            elif abs(clips[clip] - dur) > 1e-3:
                problems.append("%s: clip %s lasts %.3f s, expected %s" % (name, clip, clips[clip], dur))
        if not 5000 <= tris <= 20000:
            problems.append("%s: %d triangles" % (name, tris))
    if expect_clip and expect_clip not in clips:
        problems.append("%s: clip %s missing" % (name, expect_clip))
    # bounds of the static meshes, from the position accessors
    lo, hi = [math.inf] * 3, [-math.inf] * 3
    for mesh in j.get("meshes", []):
        for prim in mesh["primitives"]:
            acc = j["accessors"][prim["attributes"]["POSITION"]]
            lo = [min(a, b) for a, b in zip(lo, acc["min"])]
            hi = [max(a, b) for a, b in zip(hi, acc["max"])]
    print("  bounds (glTF axes) x %.3f..%.3f  y %.3f..%.3f  z %.3f..%.3f" % (lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]))
    problems += face_problems(g, name)
    return problems, g.size


def face_problems(g, name):
    """Closed parts turned inside out and overlapping coplanar faces of two parts (mesh_faces.py)."""
    triangles = []
    for mesh in g.json.get("meshes", []):
        for prim in mesh["primitives"]:
            pos = g.accessor(prim["attributes"]["POSITION"])
            idx = [i[0] for i in g.accessor(prim["indices"])] if "indices" in prim else list(range(len(pos)))
            triangles += [[pos[idx[k]], pos[idx[k + 1]], pos[idx[k + 2]]] for k in range(0, len(idx) - 2, 3)]
    problems = ["%s: a closed part of %d triangles at (%.3f, %.3f, %.3f) faces inwards" % (name, n, *c)
                for n, c in mesh_faces.inside_out_parts(triangles)]
    overlaps = mesh_faces.coplanar_overlaps(triangles)
    if overlaps:
        problems.append("%s: %d overlapping coplanar faces of two parts (they z-fight), e.g. at (%.3f, %.3f, %.3f)"
                        % (name, len(overlaps), *overlaps[0][0]))
    return problems


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "MODEL")
    problems = []
    total = 0
    for fname, kind in (("elvarn.glb", "character"), ("chair.glb", None), ("table.glb", None),
                        ("portal.glb", None), ("fairy.glb", "fairy")):
        path = os.path.join(folder, fname)
        if not os.path.exists(path):
            problems.append("%s missing" % path)
            continue
        p, size = describe(path, kind == "character", "Fly" if kind == "fairy" else None)
        problems += p
        total += size
    print("total %.2f MiB" % (total / 1048576))
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
