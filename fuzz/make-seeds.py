#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run by hand; the seeds are committed)."""
import os
import struct
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))


def u32(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def guid(text):
    return uuid.UUID(text).bytes_le


def frame(tag, payload):
    return u32(tag, len(payload)) + payload


def link(kind, body):
    return u32(kind, len(body)) + body


def call(method, iid, call_id, values):
    return u32(method) + guid(iid) + u32(len(values), call_id) + values


CLASSES = [  # clsid, iid
    ("B2C8CFC9-4568-B37B-84B0-2CB3DE5C60FB", "9EB2B9C8-43CE-48C0-CC43-A698E67D0088"),
    ("6E4843E2-4B0C-D3DC-9CE3-97B253B35161", "8DE722B2-4368-1AD6-94E8-DDB4DA8AB0CE"),
    ("566F7D09-4E9A-0EFF-413F-5BA306E82794", "D5008716-443F-4CBA-1B81-58807EAA4DEE"),
    ("9EF7F1BF-43B9-1B85-0AF7-E0817838CAE2", "D8AC1384-4372-73A9-68B6-7FAD22AB8DAF"),
    ("26781734-418F-9079-56CB-FD8B95CF0DBA", "39570BD6-4501-336D-BB55-9E9AF9904304"),
    ("9C5DCAD3-4499-2FBE-FC18-029B1BEE93F3", "9C5DCAD3-4499-2FBE-FC18-029B9BEE93F3"),
    ("9C5DCAD3-4499-2FBE-FC18-029B1CEE93F3", "9C5DCAD3-4499-2FBE-FC18-029B9CEE93F3"),
    ("D9BF2830-40E6-9A98-ABDA-09B73A0C93F4", "83A4EEDD-4481-F723-FEB3-ADB6C7118386"),
    ("06AF4B20-4AED-8015-D3B9-4EB0432430BE", "893729CB-4C97-5561-6D3F-00AF7EE7FB60"),
    ("40C268CA-42DD-E04E-BE40-F2A362A7AC8C", "5D2C75DA-4C41-DC83-C5ED-9DB87127DE46"),
    ("F9F1D0FA-4443-B542-4933-E8961BACFEA8", "CA50403F-4720-F212-6F54-0493B1DBEB06"),
]

scene_object = u32(7, 1) + f32(1, 2, 3, 4, 5, 6) + u32(2) + f32(0, 0, 0, 1, 1, 1)
zone = u32(1, 8, 12, 11) + f32(0, 3) + u32(2) + f32(0, 0) + u32(0, 0) + f32(1, 1) + u32(0, 0) \
    + u32(1, 1, 2, 0) + u32(1, 5) + f32(0.5) + u32(0, 1, 0)
portal = u32(1, 2) + f32(0, 0, 1, 1, 3, 0) + u32(0)
voice = u32(1, 0, 1, 64, 1, 0x1001, 0x10002, 1, 0, 1, 0x10000, 0xFFFFFFFF, 0x20000, 0x30000, 4) + b"Rain"

# Arguments of a typical request per (class index, method).
REQUESTS = {
    (1, 1): u32(10) + b"127.0.0.1\0" + u32(12988),
    (1, 4): u32(1, 42),
    (3, 1): u32(1),
    (3, 3): u32(0x100, 2, 0xFFFFFFFD, 44, 5),
    (2, 3): u32(0x20001, 1, 0xFFFD0000),
    (4, 4): u32(5, 1, 3),
    (8, 3): u32(77),
    (9, 6): u32(0x10001, 0xFFFA0000),
    (10, 1): u32(1),
    (10, 3): u32(1) + scene_object + f32(0, 0, 5) + u32(12) + f32(0, 1, 2, 0),
    (10, 4): zone + u32(12),
    (10, 6): portal + u32(4),
    (10, 8): u32(12, 3) + f32(0.5),
}

# Values of a typical answer per (interface index in the proxy target, method).
ANSWERS = {
    (1, 3): u32(0) + b"22.2.1".ljust(255, b"\0"),
    (2, 3): u32(0, 1) + u32(1) + f32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10) + u32(100, 3),
    (2, 4): u32(0, 1, 7) + f32(*range(12)),
    (3, 3): u32(0, 1) + voice,
    (4, 1): u32(0, 2) + u32(1, 2, 1, 1, 0, 4096) + u32(2, 2, 1, 1, 1, 512),
    (5, 7): u32(0, 0xFFFFFFFF),
    (5, 5): u32(0x10000),
}


def varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append(value & 0x7F | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def zigzag(value):
    return (value << 1) ^ (value >> 63) if value >= 0 else ((value << 1) ^ -1) & 0xFFFFFFFFFFFFFFFF


def zigzag32(delta):
    d = delta & 0xFFFFFFFF
    d = d - (1 << 32) if d >= 1 << 31 else d
    return ((d << 1) ^ (d >> 31)) & 0xFFFFFFFF


def text(data):
    return varint(len(data)) + data


def capture_v3():
    """A capture of format version 3 with every kind: notifications, connection markers,
    mixer changes, polls of every table (rows new, changed and gone), and a sync point
    followed by the tables' snapshots, encoded as docs/capture-file.md describes."""
    start = 1765000000000
    words = {1: 15, 2: 13, 3: 13, 4: 6}
    has_text = {1: True, 2: False, 3: False, 4: False}
    tables = {t: {} for t in words}  # table: key -> (words, text)
    out = bytearray(b"QVCAPTUR" + struct.pack("<Hq", 3, start) + text(b"22.2.1") + text(b"127.0.0.1")
                    + struct.pack("<I", 12987) + text(b"0.9"))
    state = {"time": start, "records": 0}

    def sync(time):
        out.extend(b"\0SYNC" + struct.pack("<q", time) + varint(state["records"]))
        state["time"] = time

    def record(kind, time, body):
        out.extend(bytes([kind]) + varint(zigzag(time - state["time"])) + body)
        state["time"] = time
        state["records"] += kind != 7

    def keys(list_):
        return b"".join(varint(zigzag(k)) if i == 0 else varint(k - list_[i - 1]) for i, k in enumerate(list_))

    def change(table, rows, standing):
        """A change's body: rows new or changed against `standing` (key -> row), keys gone."""
        gone = sorted(k for k in standing if k not in rows)
        body = varint(table) + varint(len(gone)) + keys(gone)
        written, encoded = [], b""
        for key in sorted(rows):
            row = rows[key]
            if key in standing:
                if standing[key] == row:
                    continue
                base = standing[key]
            else:  # a new row counts from the row just below it; of one key, this record's
                below = [k for k in standing if k < key]
                candidates = [(written[-1], rows[written[-1]])] if written else []
                if below:
                    candidates.append((max(below), standing[max(below)]))
                base = max(candidates, key=lambda c: c[0])[1] if candidates else ([0] * words[table], b"")
            mask, values = 0, b""
            for i in range(words[table]):
                if row[0][i] != base[0][i]:
                    mask |= 1 << i
                    values += varint(zigzag32(row[0][i] - base[0][i]))
            if has_text[table] and row[1] != base[1]:
                mask |= 1 << words[table]
                values += text(row[1])
            encoded += (varint(zigzag(key)) if not written else varint(key - written[-1])) + varint(mask) + values
            written.append(key)
        return body + varint(len(written)) + encoded

    def poll(table, time, rows):
        record(6, time, change(table, rows, tables[table]))
        tables[table] = dict(rows)

    def f(*values):
        return [struct.unpack("<I", struct.pack("<f", v))[0] for v in values]

    sync(start)
    record(9, start + 5, varint(zigzag(1)) + varint(zigzag(12987)) + text(b"127.0.0.1") + text(b"22.2.1"))
    record(1, start + 10, b"".join(varint(zigzag(v)) for v in (0x10001, 1, 2, 3, 1)))
    voice = [1, 0, 1, 64, 1, 7, 0x10002, 1, 0, 1, 0x10000, 0xFFFFFFFF, 0x20000, 0x30000, 4]
    poll(1, start + 1000, {7: (voice, b"Rain"), 8: (voice[:5] + [8] + voice[6:], b"Wind")})
    poll(2, start + 1000, {k: ([k, 1] + f(k, 2.5, 1, 0.5, -0.5, 0) + [1] + f(-1, 40, 65536, 5), b"") for k in (1, 2, 3)})
    poll(3, start + 1000, {1: ([1] + f(20, 8, 1.7, 2.5, 0, 0, 1, 0, 0, 0, 0, 1), b"")})
    poll(4, start + 1001, {0x40000001: ([0x40000001, 4, 1, 1, 0, 2048], b""), 0x10010001: ([0x10010001, 1, 1, 1, 0, 64], b"")})
    for action, resource, value, name in ((1, 0x20001, -229376, b""), (2, 0x20001, 1, b""), (3, 0x20002, 0, b""),
                                          (4, 0, 0, b"Night")):
        record(8, start + 1500, b"".join(varint(zigzag(v)) for v in (action, resource, value)) + text(name))
    record(9, start + 2000, varint(zigzag(2)) + varint(zigzag(12987)) + text(b"127.0.0.1") + text(b"22.2.1"))
    record(9, start + 4000, varint(zigzag(3)) + varint(zigzag(12987)) + text(b"127.0.0.1") + text(b"22.2.2"))
    # One voice gone, one changed, one new; an object moved.
    poll(1, start + 4000, {8: (voice[:5] + [8] + voice[6:7] + [2] + voice[8:], b"Wind"), 9: (voice[:5] + [9] + voice[6:], b"Fire")})
    objects = dict(tables[2])
    objects[2] = ([2, 1] + f(2.25, 2.5, 1, 0.5, -0.5, 0) + [1] + f(-1, 40, 65536, 5), b"")
    poll(2, start + 4000, objects)
    # A sync point and the snapshots of every table, as after every 1024 records.
    sync(start + 5000)
    for table in sorted(tables):
        if tables[table]:
            record(7, start + 5000, change(table, tables[table], {}))
    poll(3, start + 6000, {1: ([1] + f(20, 9, 1.7, 2.5, 0, 0, 1, 0, 0, 0, 0, 1), b"")})
    record(2, start + 6001, b"".join(varint(zigzag(v)) for v in (0x10002, 1, -196608)))
    return bytes(out)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    data_frame = frame(0xF0000001, link(0xF0000003, call(1, CLASSES[0][1], 0xF0000000, b"")))
    ping = frame(0xF0000002, u32(1234) + bytes(28))
    write("fuzz_channel_receive", "data", data_frame)
    write("fuzz_channel_receive", "mixed", data_frame + ping + frame(0xF0000003, bytes(32)) + frame(7, b"xyz"))
    write("fuzz_channel_receive", "short-ping", frame(0xF0000002, b"ab") + data_frame)

    for i, (clsid, iid) in enumerate(CLASSES):
        write("fuzz_link_messages", "open-%d" % i, link(0xF0000000, guid(clsid)))
    write("fuzz_link_messages", "status", link(0xE0000000, u32(0x02040000)))
    write("fuzz_link_messages", "close", link(0xF0000002, b""))
    write("fuzz_link_messages", "answer", link(0xF0000003, call(1, CLASSES[0][1], 0xF0000000, u32(0))))
    write("fuzz_link_messages", "oneway", link(0xF0000005, call(3, CLASSES[3][1], 1, REQUESTS[(3, 3)])))

    for (index, method), values in REQUESTS.items():
        write("fuzz_stub_dispatch", "class%d-method%d" % (index, method),
              bytes([index]) + call(method, CLASSES[index][1], 0xF0000000, values))

    for (index, method), values in ANSWERS.items():
        write("fuzz_proxy_answers", "iface%d-method%d" % (index, method), bytes([index, method]) + values)

    # The settings at the head of an earlier binary project (selector 1: part 0, binary
    # form). The other parts' seeds are written by the target itself, from a new
    # project's documents: QV_FUZZ_WRITE_SEEDS=fuzz/corpus/fuzz_project_file fuzz_project_file
    # The fuzz target writes a capture of the notifications itself (QV_FUZZ_WRITE_SEEDS);
    # this one has every kind of version 3.
    write("fuzz_capture_file", "capture-v3", capture_v3())

    write("fuzz_project_file", "settings-binary", bytes([1]) + u32(12988) + bytes([3]) + b"a.b" + bytes([2]) + b"fr"
          + u32(1, 0, 0))

if __name__ == "__main__":
    main()
