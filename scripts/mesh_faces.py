"""Two faults of a model's faces that the renderer shows and the other checks do not see (used by
check-models.py; standard library only).

- A closed part whose faces look inwards: with single-sided materials only its inside is drawn.
- Faces of two parts lying in the same plane, facing the same way and overlapping: they z-fight
  (flicker and stripes wherever they are seen).

A part is a set of triangles joined through shared corners (corners closer than 10 µm are one).
"""
from collections import defaultdict

WELD = 1e-5


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def parts(triangles):
    """The part index of every triangle (a list of three (x, y, z) corners each)."""
    ids = {}
    corners = [[ids.setdefault(tuple(round(c / WELD) for c in p), len(ids)) for p in t] for t in triangles]
    parent = list(range(len(ids)))

    def root(x):
        while parent[x] != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x

    for a, b, c in corners:
        ra = root(a)
        parent[root(b)] = ra
        parent[root(c)] = ra
    return [root(c[0]) for c in corners], corners


def inside_out_parts(triangles):
    """(triangle count, centre) of every closed part whose enclosed volume comes out negative."""
    part, corners = parts(triangles)
    members = defaultdict(list)
    for i, p in enumerate(part):
        members[p].append(i)
    found = []
    for tris in members.values():
        edges = defaultdict(int)
        for i in tris:
            c = corners[i]
            for k in range(3):
                edges[tuple(sorted((c[k], c[(k + 1) % 3])))] += 1
        if any(n != 2 for n in edges.values()):
            continue  # an open patch has no inside
        centre = [sum(triangles[i][k][a] for i in tris for k in range(3)) / (3 * len(tris)) for a in range(3)]
        volume = 0.0
        for i in tris:
            a, b, c = (_sub(p, centre) for p in triangles[i])
            volume += _dot(a, _cross(b, c)) / 6
        if volume < 0:
            found.append((len(tris), centre))
    return found


def _inside(p, t, n):
    for k in range(3):
        u, v = t[k], t[(k + 1) % 3]
        if _dot(_cross(_sub(v, u), _sub(p, u)), n) < 1e-9:
            return False
    return True


def coplanar_overlaps(triangles, plane_tolerance=2e-4):
    """(centre of one, centre of the other) for triangles of different parts that share a plane and a
    facing and overlap."""
    part, _ = parts(triangles)
    buckets = defaultdict(list)
    normals = []
    for i, t in enumerate(triangles):
        n = _cross(_sub(t[1], t[0]), _sub(t[2], t[0]))
        length = _dot(n, n) ** 0.5
        if length < 1e-12:
            normals.append(None)
            continue
        n = (n[0] / length, n[1] / length, n[2] / length)
        normals.append(n)
        buckets[(round(n[0], 3), round(n[1], 3), round(n[2], 3), round(_dot(n, t[0]) / plane_tolerance))].append(i)

    def samples(t):
        centre = tuple(sum(p[a] for p in t) / 3 for a in range(3))
        return [centre] + [tuple(0.8 * t[k][a] + 0.1 * t[(k + 1) % 3][a] + 0.1 * t[(k + 2) % 3][a] for a in range(3))
                           for k in range(3)]

    found = []
    for tris in buckets.values():
        for x in range(len(tris)):
            for y in range(x + 1, len(tris)):
                i, j = tris[x], tris[y]
                if part[i] == part[j]:
                    continue
                ti, tj = triangles[i], triangles[j]
                if any(_inside(p, tj, normals[j]) for p in samples(ti)) or \
                        any(_inside(p, ti, normals[i]) for p in samples(tj)):
                    found.append((samples(ti)[0], samples(tj)[0]))
    return found
