#!/usr/bin/env python3
"""Cuts one face out of an OpenType font collection (.ttc) and saves it as a font file.

    extract-font.py COLLECTION FAMILY OUT

The face is chosen by its family name (name ID 1), so a rebuilt collection with a different
face order still gives the right font.
"""
import sys

from fontTools.ttLib import TTCollection


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    collection_path, family, out_path = argv[1:]
    collection = TTCollection(collection_path, lazy=True)
    names = []
    for face in collection.fonts:
        name = face["name"].getDebugName(1)
        names.append(name)
        if name == family:
            face.save(out_path)
            return 0
    sys.stderr.write("no face named %r in %s (faces: %s)\n" % (family, collection_path,
                                                               ", ".join(names)))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
