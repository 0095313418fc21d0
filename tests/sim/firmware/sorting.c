// Sorting and table lookups in XDATA, IDATA and code memory.
__xdata unsigned char data[64];
__idata unsigned char small[16];
__code const unsigned char table[8] = {3, 1, 4, 1, 5, 9, 2, 6};
unsigned char state;

static unsigned char next(void) {
    // The result is kept modulo 256, so from the startup value 0 it yields 11, then 418 - 256 =
    // 162.
    state = state * 37 + 11;
    return state;
}

static unsigned char classify(unsigned char v) {
    switch (v & 7) {
    case 0: return 10;
    case 1: return 21;
    case 2: return 32;
    case 3: return 43;
    case 4: return 54;
    case 5: return 65;
    case 6: return 76;
    default: return 87;
    }
}

void main(void) {
    unsigned char i, j, t;
    for (i = 0; i < 64; i++) data[i] = next() ^ table[i & 7];
    // Each pass moves the largest remaining value to the end, so the inner bound shrinks by i and
    // j + 1 never passes 63.
    for (i = 0; i < 63; i++)
        for (j = 0; j < 63 - i; j++)
            if (data[j] > data[j + 1]) {
                t = data[j];
                data[j] = data[j + 1];
                data[j + 1] = t;
            }
    // Samples every fourth sorted value, indices 0 to 60.
    for (i = 0; i < 16; i++) small[i] = classify(data[i * 4]);
    while (1) state++;
}
