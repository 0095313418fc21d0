// The I2C slave decoder of one device window: decodes the queued line samples
// edge by edge, calls the chip model at fixed points, drives SDA for
// acknowledges and read bits, and logs one entry per sample.
#include "base/Format.h"
#include "bus/DeviceDlg.h"
#include "bus/DeviceDlgIds.h"
#include "bus/DeviceListDlg.h"
#include "bus/LineSampling.h"
#include "chips/I2cDevice.h"
#include "host/HostLink.h"

#include <algorithm>

namespace {

enum class Edge { None, SclRise, SclFall, SdaRise, SdaFall };

enum EdgeType { kSdaFall = 0, kSdaRise = 1, kSclFall = 2, kSclRise = 3 };

constexpr int kIconRise = 0;
constexpr int kIconFall = 1;
constexpr int kIconSdaHeld = 9;
// The entry of a first sample without an edge.
constexpr int kIconNoEdge = 0;

// The previous-sample record before the first sample since creation or a clear.
constexpr LineSample kStartRecord{0xFF, 0, 0xFF, 0};

Edge Classify(const LineSample& c, const LineSample& p, bool first)
{
    if (first) {
        if (c.sclLevel == 0)
            return Edge::SclFall;
        if (c.sdaLevel == 0)
            return Edge::SdaFall;
        return Edge::None;
    }
    if (c.sclLevel != p.sclLevel)
        return c.sclLevel != 0 ? Edge::SclRise : Edge::SclFall;
    if (c.sdaLevel != p.sdaLevel)
        return c.sdaLevel != 0 ? Edge::SdaRise : Edge::SdaFall;
    return Edge::None;
}

std::string PadTo(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

void SetDeviceState(CDeviceDlg& w, const char* state)
{
    if (w.m_pListDlg)
        w.m_pListDlg->SetDeviceState(w.m_nId, state);
}

// The decoding steps of one edge over a window's bus state. The entry being
// formed keeps its channel and text from sample to sample within a pass.
class EdgeDecoder {
public:
    EdgeDecoder(CDeviceDlg& w, LogEntry& e) : w(w), e(e) {}

    void SclRise(const LineSample& c, const LineSample& p);
    void SclFall(const LineSample& c, const LineSample& p);
    void SdaRise(const LineSample& c, const LineSample& p);
    void SdaFall(const LineSample& c, const LineSample& p);

private:
    void TakeBit(bool high);
    void EndAck();
    void Stop();
    void RepeatedStart();
    void SendBit();

    CDeviceDlg& w;
    LogEntry& e;
};

// Puts bit 7 of m_byData on SDA and shifts it out.
void EdgeDecoder::SendBit()
{
    const int bit = w.m_nBitCount;
    if (w.m_byData & 0x80) {
        w.SetSda(1);
        e.SetText("(val) -> bit:%d  value:1", bit);
        w.m_nLastBitOut = 1;
    } else {
        w.SetSda(0);
        e.SetText("(val) -> bit:%d  value:0", bit);
        w.m_nLastBitOut = 0;
    }
    w.m_byData = static_cast<uint8_t>(w.m_byData << 1);
    w.m_nBitCount = bit + 1;
}

void EdgeDecoder::SclRise(const LineSample& c, const LineSample& p)
{
    e.channel = LogEntry::Line::Scl;
    e.icon = w.m_bCheckTiming ? w.CheckTiming(kSclRise, c, p) : kIconRise;
    if (w.m_nBitCount != 9 || w.m_bRead != 1)
        return;
    // The master's acknowledge clock in a read.
    w.m_nBitCount = 0;
    w.m_bMasterAck = 0;
    if (p.sdaLevel == 0) {
        e.SetText("<- ACK found");
        w.m_bMasterAck = 1;
    } else {
        e.SetText("<- No ACK found");
        w.m_bReadEnded = 1;
        SetDeviceState(w, "No Ack");
        w.SetLabelText(IDC_DEV_ADDR_STATUS, "addr  : No Ack found", 1);
    }
}

void EdgeDecoder::SclFall(const LineSample& c, const LineSample& p)
{
    e.channel = LogEntry::Line::Scl;
    e.icon = w.m_bCheckTiming ? w.CheckTiming(kSclFall, c, p) : kIconFall;

    // SDA fell while SCL was high: a START, whatever the transfer was doing.
    const bool startSeen = w.m_bStartSeen == 1;
    w.m_bStartSeen = 0;
    if (startSeen && w.m_nBusState != kBusIdle && c.sdaLevel == 0) {
        RepeatedStart();
        return;
    }
    if (w.m_nBusState == kBusData && w.m_bRead == 1) {
        // After the master's NACK the device leaves SDA free.
        if (w.m_bReadEnded == 1)
            return;
        if (w.m_bMasterAck == 1 && w.m_nBitCount == 0 && w.m_pDevice)
            w.m_pDevice->OnReadByte();
        if (w.m_nBitCount < 8) {
            SendBit();
        } else if (w.m_nBitCount == 8) {
            w.SetSda(1);
            e.SetText("-> get ack free");
            w.m_bMasterAck = 1;
            w.m_nBitCount = 9;
        }
        return;
    }
    if (w.m_nBusState == kBusIdle && c.sdaLevel == 0) {
        e.SetText("I2C start");
        w.m_nBusState = kBusAddress;
        return;
    }
    if (w.m_nBusState == kBusIdle)
        return;
    if (w.m_nBitCount <= 8)
        TakeBit(c.sdaLevel != 0);
    if (w.m_nBitCount == 9 && w.m_bAckActive == 1)
        EndAck();
}

// A START inside a transfer: a new address byte follows. The byte in
// progress and the read's direction are dropped, as a real chip drops them.
void EdgeDecoder::RepeatedStart()
{
    e.SetText("I2C Repeated start");
    w.m_nBusState = kBusAddress;
    w.m_nBitCount = 0;
    w.m_byData = 0;
    w.m_bRead = 0;
    w.m_bReadEnded = 0;
    SetDeviceState(w, "idle");
    w.SetLabelText(IDC_DEV_ADDR_STATUS, "addr  : idle", 1);
    w.SetLabelText(IDC_DEV_CMD_STATUS, w.m_bHasMemory == 1 ? "offset: -" : "Cmd : -", 1);
}

// Shifts the SDA level into m_byData and logs the bit for the current state.
void EdgeDecoder::TakeBit(bool high)
{
    if (high)
        w.m_byData |= 1;
    if (w.m_nBitCount < 7)
        w.m_byData = static_cast<uint8_t>(w.m_byData << 1);
    const int n = ++w.m_nBitCount;

    switch (w.m_nBusState) {
    case kBusAddress:
        if (n < 8) {
            e.SetText(high ? "(dev)<- bit:%d value:1" : "(dev)<- bit:%d value:0", n);
            break;
        }
        e.SetText(high ? "(dev)<- Read" : "(dev)<- Write");
        if (n == 8) {
            if (w.m_bBusy == 0)
                w.CheckAddress(e);
            if (w.m_bAckRequest == 1)
                e.SetText(high ? "(dev)<- bit:%d Read  Ack. Set" : "(dev)<- bit:%d Write Ack. Set", 8);
        }
        break;
    case kBusCommand:
        if (n == 8) {
            std::string answer = w.m_pDevice ? w.m_pDevice->OnCommandByte() : std::string();
            w.SetLabelText(IDC_DEV_CMD_STATUS, answer, 1);
            e.SetText(std::move(answer));
            if (w.m_bCmdAck == 1) {
                w.m_bAckRequest = 1;
                e.SetText(high ? "(dev)<- bit:8 value:1  Ack. SET" : "(dev)<- bit:8 value:0  Ack. SET");
            } else {
                e.SetText(high ? "(dev)<- bit:8 value:1" : "(dev)<- bit:8 value:0");
            }
        } else {
            e.SetText(high ? "(adr)<- bit:%d  value:1" : "(adr)<- bit:%d  value:0", n);
        }
        break;
    case kBusData:
        if (n != 8) {
            e.SetText(high ? "(val) <- bit:%d  value:1" : "(val) <- bit:%d  value:0", n);
            break;
        }
        if (!w.m_pDevice)
            break;
        w.m_pDevice->OnWriteByte();
        if (w.m_bAckRequest == 1)
            e.SetText(high ? "(val)<- bit:%d  value:1 Ack. Set" : "(val)<- bit:%d  value:0 Ack. Set", 8);
        else
            e.SetText(high ? "(val)<- bit:%d  value:1" : "(val)<- bit:%d  value:0", 8);
        break;
    default:
        break;
    }
}

// The ninth SCL fall ends the device's acknowledge.
void EdgeDecoder::EndAck()
{
    if (w.m_bAckForced == 1)
        w.SetSda(1);
    e.SetText("-> Acknowlege Clear");
    w.m_bAckActive = 0;
    w.m_nBitCount = 0;
    w.m_byData = 0;
    if (w.m_bAddrMatched != 1)
        return;
    if (w.m_nBusState == kBusAddress && w.m_bRead == 0) {
        w.m_nBusState = kBusCommand;
    } else if (w.m_nBusState == kBusAddress) {
        w.m_nBusState = kBusData;
        if (w.m_pDevice) {
            w.m_bReadStart = 1;
            w.m_pDevice->OnReadByte();
            w.m_bReadStart = 0;
        }
        SendBit();
    } else if (w.m_nBusState == kBusCommand) {
        if (w.m_bCmdDone == 1)
            w.m_nBusState = kBusData;
        w.m_bCmdDone = 1;
    }
}

void EdgeDecoder::SdaRise(const LineSample& c, const LineSample& p)
{
    e.channel = LogEntry::Line::Sda;
    const bool sclHigh = p.sclLevel != 0;
    const bool rightAfterSclRise = p.sclTime != 0 && sclHigh;
    // The device pulls the line low again: it did not rise.
    bool heldLow = false;
    if (w.m_bRead == 1 && w.m_nLastBitOut == 0 && w.m_nBitCount < 8 && w.m_bReadEnded == 0) {
        // The device is sending a 0.
        if (rightAfterSclRise) {
            e.icon = kIconRise;
        } else {
            w.SetSda(0);
            e.icon = kIconSdaHeld;
            heldLow = true;
        }
    } else if (w.m_bAckActive == 1) {
        e.SetText("Acknowlege is activ !");
        e.icon = kIconSdaHeld;
        w.m_bAckForced = 1;
        w.SetSda(0);
        heldLow = true;
    } else {
        e.icon = w.m_bCheckTiming ? w.CheckTiming(kSdaRise, c, p) : kIconRise;
    }
    // SDA rising while SCL is high is a STOP; it also undoes a START seen
    // in the same SCL-high phase.
    if (sclHigh && !heldLow)
        w.m_bStartSeen = 0;
    if (w.m_nBusState != kBusIdle && (rightAfterSclRise || (sclHigh && !heldLow)))
        Stop();
}

void EdgeDecoder::Stop()
{
    if (w.m_nBusState == kBusData && w.m_pDevice)
        w.m_pDevice->OnStop();
    e.SetText("I2C stop");
    w.m_nBitCount = 0;
    w.m_byData = 0;
    w.m_bAddrMatched = 0;
    w.m_bCmdDone = 0;
    w.m_nBusState = kBusIdle;
    w.m_bRead = 0;
    w.m_nBlockBits = 0;
    w.m_bReadEnded = 0;
    w.m_bStartSeen = 0;
    SetDeviceState(w, "idle");
    // Formed once: every STOP of every device sets them.
    static const std::string addrIdle = PadTo("addr  : idle", 50);
    static const std::string offsetNone = PadTo("offset: -", 50);
    static const std::string cmdNone = PadTo("Cmd : -", 51);
    w.SetLabelText(IDC_DEV_ADDR_STATUS, addrIdle, 1);
    w.SetLabelText(IDC_DEV_CMD_STATUS, w.m_bHasMemory == 1 ? offsetNone : cmdNone, 1);
}

void EdgeDecoder::SdaFall(const LineSample& c, const LineSample& p)
{
    e.channel = LogEntry::Line::Sda;
    e.icon = w.m_bCheckTiming ? w.CheckTiming(kSdaFall, c, p) : kIconFall;
    if (w.m_nBitCount == 9 && w.m_bRead == 1)
        w.m_bMasterAck = 1;
    // The START is taken at the SCL fall that follows, as from idle.
    if (p.sclLevel != 0)
        w.m_bStartSeen = 1;
}

// The entry's times for an edge of a line whose change time is `now` and
// whose previous change time is `previous` (0: none in the record, take `last`).
// In double precision: a long run's state counts stay exact to the 7th decimal.
void SetEdgeTimes(LogEntry& e, double s, uint64_t now, uint64_t previous, uint64_t last)
{
    const uint64_t ref = previous != 0 ? previous : last;
    e.SetTimes(static_cast<double>(now) * s, static_cast<double>(static_cast<int64_t>(now - ref)) * s);
}

// A sample stored a moment ago, field by field: one wide load across those
// stores stalls the processor, at every edge of every device.
void CopyFresh(LineSample& to, const LineSample& from)
{
    to.sclLevel = from.sclLevel;
    to.sclTime = from.sclTime;
    to.sdaLevel = from.sdaLevel;
    to.sdaTime = from.sdaTime;
}

LineSample FreshCopy(const LineSample& s)
{
    LineSample copy;
    CopyFresh(copy, s);
    return copy;
}

// Keeps only the last decoded sample, the next pass's previous sample, so the
// queue stays bounded however long the simulation runs.
void DropDecodedSamples(std::vector<LineSample>& samples, int& nextSample)
{
    if (samples.size() <= 1)
        return;
    CopyFresh(samples.front(), samples.back());
    samples.resize(1);
    nextSample = 1;
}

}  // namespace

void CDeviceDlg::SetSda(int level)
{
    const PinInfo& sda = m_info.SDA_Info;
    const uint32_t address = static_cast<uint32_t>(sda.Address.val);
    uint8_t driven = level == 0 ? 0 : sda.MASK;
    WriteHostSfr(address, driven, sda.MASK);
    // While the user holds the line through "I2C_SDA_%d", it stays low
    // against the device's own release too, as against the master's.
    if (driven != 0 && SdaHeldLow()) {
        driven = 0;
        WriteHostSfr(address, 0, sda.MASK);
    }
    // No watch fires for the module's own write. The stored level and the
    // previous sample follow the line, so the master's next write of the other
    // level is seen as the change it is, whatever the line held before. The
    // sample is the one being decoded (the last decoded one between passes):
    // samples queued behind it keep the levels they were taken with.
    if (!m_samples.empty()) {
        const size_t current = std::min(static_cast<size_t>(m_nNextSample), m_samples.size() - 1);
        m_samples[current].sdaLevel = driven;
    }
    if (m_pListDlg)
        m_pListDlg->NoteSdaDriven(this, driven);
}

bool CDeviceDlg::SdaHeldLow() const
{
    return m_bSdaHeld;
}

void CDeviceDlg::ReadSdaHold()
{
    uint32_t hold = 0xFF;
    g_hostFuncs.AgsiReadVTR(m_hSdaVtreg, &hold);
    m_bSdaHeld = hold == 0;
}

void CDeviceDlg::DriveAck()
{
    SetSda(0);
    m_bAckActive = 1;
    m_bAckRequest = 0;
}

void CDeviceDlg::DefineSdaVtreg()
{
    const std::string name = Format("I2C_SDA_%d", m_nId);
    m_hSdaVtreg = g_hostFuncs.AgsiDefineVTR(name.c_str(), AGSI_VTR_BYTE, 0xFF);
    // The register is read at every SDA rise: its watch keeps the answer.
    // A register defined before (by a deleted device) keeps its value.
    g_hostFuncs.AgsiSetWatchOnVTR(m_hSdaVtreg, OnSdaHoldWrite, 1);
    ReadSdaHold();
}

std::string CDeviceDlg::CheckAddress()
{
    LogEntry e;
    CheckAddress(e);
    return e.Text();
}

void CDeviceDlg::CheckAddress(LogEntry& e)
{
    unsigned mask = 0xFE;
    if (m_bHasMemory == 1) {
        m_nBlockBits = 0;
        switch (m_nMemSize) {
        case 512:
            mask = 0xFC;
            m_nBlockBits = (m_byData & 0x02) << 7;
            break;
        case 1024:
            mask = 0xF8;
            m_nBlockBits = (m_byData & 0x06) << 7;
            break;
        case 2048:
            mask = 0xF0;
            m_nBlockBits = (m_byData & 0x0E) << 7;
            break;
        default:
            break;
        }
    }
    // The entry's text is formed when the log shows it.
    if (static_cast<int>(m_byData & mask) != m_nDevAddr) {
        e.SetText("wrong addr:0x%02x", m_byData);
        return;
    }

    e.SetText("addr  : 0x%02x found", m_byData);
    if (m_info.SDA_Info.SFR != 0) {
        m_bAckRequest = 1;
        e.SetText("-> Acknowlege SET");
    }
    m_bAddrMatched = 1;
    m_bRead = m_byData & 0x01;
    SetLabelText(IDC_DEV_ADDR_STATUS, Format("addr  : 0x%02x", m_byData & 0xFE) + (m_bRead ? "(read)" : "(write)"), 1);
    SetDeviceState(*this, m_bRead ? "read" : "write");
}

double CDeviceDlg::StateSeconds()
{
    if (m_dStateSeconds == 0)
        m_dStateSeconds = 1.0 / HostClockRate();
    return m_dStateSeconds;
}

namespace {

// Decodes the edge from the pass's previous sample p to c into the entry and
// moves p on by the line that changed. Inline in both callers: it runs at
// every edge of every device.
[[gnu::always_inline]] inline void DecodeSample(CDeviceDlg& w, EdgeDecoder& decode, LogEntry& e, double s,
                                                const LineSample& c, LineSample& p, bool first)
{
    const Edge edge = Classify(c, p, first);
    switch (edge) {
    case Edge::SclRise: decode.SclRise(c, p); break;
    case Edge::SclFall: decode.SclFall(c, p); break;
    case Edge::SdaRise: decode.SdaRise(c, p); break;
    case Edge::SdaFall: decode.SdaFall(c, p); break;
    case Edge::None: e.icon = kIconNoEdge; break;
    }
    if (edge == Edge::SclRise || edge == Edge::SclFall) {
        SetEdgeTimes(e, s, c.sclTime, p.sclTime, w.m_nLastSclTime);
        w.m_nLastSclTime = c.sclTime;
        p.sclLevel = c.sclLevel;
        p.sclTime = c.sclTime;
    } else if (edge != Edge::None) {
        SetEdgeTimes(e, s, c.sdaTime, p.sdaTime, w.m_nLastSdaTime);
        w.m_nLastSdaTime = c.sdaTime;
        p.sdaLevel = c.sdaLevel;
        p.sdaTime = c.sdaTime;
    }
}

}  // namespace

// The entry is formed afresh for every pass, in storage kept from pass to pass.
LogEntry& CDeviceDlg::NewPassEntry()
{
    m_entry.Reset();
    return m_entry;
}

void CDeviceDlg::ProcessSamples()
{
    if (m_nNextSample >= static_cast<int>(m_samples.size()))
        return;

    LogEntry& e = NewPassEntry();
    EdgeDecoder decode(*this, e);
    if (m_nNextSample == 0)
        m_dStateSeconds = 0;
    const double s = StateSeconds();
    LineSample p;
    if (m_nNextSample == 0) {
        m_nLastSclTime = 0;
        m_nLastSdaTime = 0;
        p = kStartRecord;
    } else {
        p = m_samples[m_nNextSample - 1];
    }

    for (; m_nNextSample < static_cast<int>(m_samples.size()); ++m_nNextSample) {
        const LineSample c = FreshCopy(m_samples[m_nNextSample]);
        DecodeSample(*this, decode, e, s, c, p, m_nNextSample == 0);
        StoreLogEntry(e);
    }
    DropDecodedSamples(m_samples, m_nNextSample);
}

void CDeviceDlg::ProcessSample(const LineSample& sample)
{
    if (m_nNextSample != 1 || m_samples.size() != 1) {
        m_samples.push_back(sample);
        ProcessSamples();
        return;
    }
    // Only the last decoded sample is queued: the new one takes its place
    // at once, as the pass would leave it. A level SetSda drives while it is
    // decoded lands in the kept sample, as it does in a pass.
    LineSample p = m_samples.front();
    const LineSample c = FreshCopy(sample);
    CopyFresh(m_samples.front(), sample);
    LogEntry& e = NewPassEntry();
    EdgeDecoder decode(*this, e);
    DecodeSample(*this, decode, e, StateSeconds(), c, p, false);
    StoreLogEntry(e);
}
