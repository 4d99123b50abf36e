#!/usr/bin/env python3
"""Writes the seed corpus of the two fuzz targets.

service/*: what a logged-in client sends on its connection, as TCP bytes: one
or more 12-byte block headers (0xBBBB, block number, length, flags) each
followed by its payload. descriptor/*: one address descriptor, naming the
variables of the harness program (FuzzKernel.cpp): a DINT at area 0 offset 0,
b at 4, flags at 8; in area 3 arr (8 bytes at 0), grid (12 at 8), idx (2 at
20), ptr (4 at 24, pointing to b).
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def block(number, payload, last=True):
    return u16(0xBBBB) + u16(number) + u32(len(payload)) + u32(1 if last else 0) + payload


def message(payload, blocks=1):
    """The payload cut into that many blocks."""
    if blocks <= 1:
        return block(1, payload)
    size = max(1, len(payload) // blocks)
    out = b''
    for i in range(blocks):
        part = payload[i * size:(i + 1) * size] if i < blocks - 1 else payload[i * size:]
        out += block(i + 1, part, i == blocks - 1)
    return out


def data_area(area, offset, size):
    return u16(area) + u32(offset) + u32(size)


def composed(kind, size, body):
    return u16(kind) + u16(8 + len(body)) + u32(size) + body


DESCRIPTORS = {
    'area_dint': data_area(0, 0, 4),
    'area_bit': data_area(0, 8 * 8 + 1, 0),
    'area_past_end': data_area(0, 0xFE, 4),
    'stack_var': u16(0xF000) + u32(0xFFFFFFF4) + u32(4) + u16(8),
    'absolute': composed(0xFFFF, 4, u32(0x12000000)),
    'immediate': composed(0xFFFE, 2, b'\xAB\xCD'),
    'offset': composed(0xFFFD, 4, u32(4) + data_area(0, 0, 4)),
    'pointer': composed(0xFFFC, 0, u32(4) + data_area(3, 24, 4)),
    'pointer_offset': composed(0xFFFC, 2, u32(2) + data_area(3, 24, 4)),
    'bit_over_var': composed(0xFFFB, 0, u16(65) + data_area(0, 0, 4)),
    'array_immediate': composed(0xFFF9, 2, u16(1) + u32(0) + data_area(3, 0, 8) + composed(0xFFFE, 2, u16(2))),
    'array_var_index': composed(0xFFF9, 2, u16(1) + u32(0) + data_area(3, 0, 8) + data_area(3, 20, 2)),
    'array_2d': composed(0xFFF9, 2, u16(2) + u32(4) + u32(0) + u32(0) + data_area(3, 0, 8) +
                         composed(0xFFFE, 1, b'\x01') + composed(0xFFFE, 1, b'\x01')),
    'nested_offsets': composed(0xFFFD, 4, u32(0) + composed(0xFFFD, 4, u32(4) + data_area(0, 0, 4))),
}

LOGIN = u32(2) + u32(4) + u32(6) + u32(0)


def services():
    d = DESCRIPTORS
    s = {}
    s['read_identity'] = message(u16(0x0201))
    s['target_info'] = message(u16(0x0804))
    s['check_target_id'] = message(u16(0x0001) + u32(0x11223344) + b'\0' + u32(5))
    s['relogin_with_force_option'] = message(LOGIN + b'\0\0' + u16(1) + u16(0x0607) + u16(0) + u16(1) + b'\x01')
    s['define_and_read'] = (message(u16(0x0401) + u32(3) + d['area_dint'] + d['pointer'] + d['array_2d']) +
                            message(u16(0x0402)))
    s['write_vars'] = message(u16(0x0403) + u32(2) + d['area_dint'] + u32(7) + d['area_bit'] + b'\x01')
    s['force_and_release'] = (message(u16(0x0405) + u16(0) + u32(1) + d['area_dint'] + u32(9) + u32(0)) +
                              message(u16(0x0404)) + message(u16(0x0406)))
    s['force_pairs'] = message(u16(0x0405) + u16(1) + u32(1) + d['area_dint'] + u32(1) + u32(0) +
                               data_area(0, 4, 4) + u32(2))
    s['project_info_two_blocks'] = message(u16(0x0207) + u32(7) + b'prj\0file\0time\0ver\0model\0', 2)
    s['download_done'] = message(u16(0x0209) + b'\x00')
    s['task_config_outside_download'] = message(u16(0x0204) + u32(1) + u32(0) + b'\x50' + bytes(40))
    s['io_description'] = message(u16(0x0205) + bytes(8))
    s['define_config'] = message(u16(0x0208) + bytes(16))
    s['download_image_blocks'] = message(u16(0x0202) + bytes(200), 3)
    s['file_dir'] = message(u16(0x0301) + u16(5) + b'user\0')
    s['file_write'] = (message(u16(0x0305) + b'\x00\x05' + u32(4) + u32(4) + u16(6) + b'f.txt\0' + b'data') +
                       message(u16(0x0307) + b'f.txt\0'))
    s['file_read'] = (message(u16(0x0309) + b'\x05' + u16(6) + bytes(62) + b'x.txt\0') + message(u16(0x030A)))
    s['file_delete'] = message(u16(0x0303) + u16(6) + b'x.txt\0')
    s['check_boot_file'] = message(u16(0x0308) + u16(12) + b'DEFAULT.PRG\0')
    s['breakpoints'] = (message(u16(0x040E) + u16(1) + b'\x00' + u16(8) + u16(1) + u16(0) + u16(0) + b'\x01' +
                                bytes(22)) +
                        message(u16(0x0411) + u16(1) + b'\x00' + u16(0) + u16(8) + u16(1) + u16(1)) +
                        message(u16(0x040F) + u16(1) + b'\x00' + u16(0) + u16(8) + u16(1)) +
                        message(u16(0x0410) + u16(1)))
    s['debug_and_steps'] = (message(u16(0x0412)) + message(u16(0x0414) + u16(0)) + message(u16(0x0415) + u16(0)) +
                            message(u16(0x0418) + u16(0)) + message(u16(0x0413)))
    s['run_control'] = (message(u16(0x0407) + u16(0)) + message(u16(0x0408) + u16(0)) + message(u16(0x040A)) +
                        message(u16(0x0409)) + message(u16(0x040D)))
    s['clock'] = message(u16(0x080B) + u32(1480) + u32(1700000000) + u32(0))
    s['clear_controller'] = message(u16(0x0801) + b'\x05')
    s['custom_services'] = (message(u16(0xFF01)) + message(u16(0xFF02) + b'\x01\x01') + message(u16(0xFF03)) +
                            message(u16(0xFF10) + u16(2)))
    s['lock_unlock'] = message(u16(0x0806) + u32(3) + b'+01')
    s['unknown_service'] = message(u16(0x0050)) + message(u16(0x7777) + bytes(4))
    s['logout_then_service'] = message(u16(0x0101)) + message(u16(0x0402))
    s['acknowledged_blocks'] = message(u16(0x0804) + bytes(300), 4)
    return s


def write(folder, name, data):
    path = os.path.join(HERE, 'corpus', folder, name)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    for name, data in DESCRIPTORS.items():
        write('descriptor', name, data)
    for name, data in services().items():
        write('service', name, data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
