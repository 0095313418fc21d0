// SFR addresses and bits of the MCS-51, shared by the core and its peripherals.
#pragma once

#include <cstdint>

namespace sim::sfr {

// SFR addresses.
constexpr uint8_t P0 = 0x80, SP = 0x81, DPL = 0x82, DPH = 0x83, PCON = 0x87, TCON = 0x88,
                  TMOD = 0x89, TL0 = 0x8A, TL1 = 0x8B, TH0 = 0x8C, TH1 = 0x8D, P1 = 0x90,
                  SCON = 0x98, SBUF = 0x99, P2 = 0xA0, IE = 0xA8, P3 = 0xB0, IP = 0xB8,
                  PSW = 0xD0, ACC = 0xE0, B = 0xF0;

// PSW bits.
constexpr uint8_t CY = 0x80, AC = 0x40, OV = 0x04;
// TCON bits.
constexpr uint8_t IT0 = 0x01, IE0 = 0x02, IT1 = 0x04, IE1 = 0x08, TR0 = 0x10, TF0 = 0x20,
                  TR1 = 0x40, TF1 = 0x80;
// TMOD bits: each timer's mode, counter (C/T) and gate bits.
constexpr uint8_t T0_M = 0x03, T0_CT = 0x04, T0_GATE = 0x08, T1_M = 0x30, T1_CT = 0x40, T1_GATE = 0x80;
constexpr uint8_t T1_MODE2 = 0x20;
constexpr unsigned timer0Mode(uint8_t tmod) { return tmod & T0_M; }
constexpr unsigned timer1Mode(uint8_t tmod) { return (tmod & T1_M) >> 4; }
// SCON bits.
constexpr uint8_t TI = 0x02, RI = 0x01, RB8 = 0x04, REN = 0x10;
// PCON bits.
constexpr uint8_t IDL = 0x01, PD = 0x02, SMOD = 0x80;
// P3 pins.
constexpr uint8_t RXD_PIN = 0x01, INT0_PIN = 0x04, INT1_PIN = 0x08, T0_PIN = 0x10, T1_PIN = 0x20;

}  // namespace sim::sfr
