#!/usr/bin/env python3
"""The characters the web pages can draw, for the typeface's subset: every character of the
curriculum's files (CP932 lists and stroke data, UTF-8 notes), every character of the
programs' own texts (the UTF-8 sources of the pupil's and the teacher's programs and the shared layer), printable ASCII
and the half-width katakana CP932 has single bytes for.

    typeface_characters.py OUTPUT CURRICULUM_FOLDER SOURCE_FOLDER...
"""
import os
import sys
import unicodedata


def text_of(path):
    data = open(path, 'rb').read()
    for encoding in ('utf-8', 'cp932'):
        try:
            return data.decode(encoding)
        except UnicodeDecodeError:
            pass
    raise SystemExit(f'typeface_characters: {path} is neither UTF-8 nor CP932 text')


def main():
    output, curriculum, *sources = sys.argv[1:]
    characters = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xFF61, 0xFFA0)}
    for folder, suffixes in [(curriculum, ('.txt',))] + [(s, ('.cpp', '.h')) for s in sources]:
        for root, _, files in os.walk(folder):
            for name in files:
                if name.endswith(suffixes):
                    characters.update(text_of(os.path.join(root, name)))
    # Every character but control characters (the ideographic space U+3000 is kept: it is drawn).
    characters = sorted(c for c in characters if unicodedata.category(c) != 'Cc')
    with open(output + '.new', 'w', encoding='utf-8') as out:
        out.write(''.join(characters))
    os.replace(output + '.new', output)


main()
