// The settings dialog: working copy, data exchange, spins, presets and the output file choice.
#include "DenoiseDlg.h"

#include "DenoiseRules.h"
#include "platform/framework/App.h"
#include "platform/framework/FileDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Edits a working copy of the view's run settings. The constructor copies them into members,
// DoDataExchange moves them between members and controls in either direction, and Params hands the
// members back. Text typed into a field reaches its member only through a store, UpdateData(TRUE),
// whereas presets, output files and the noise choice write the members at once and then refresh
// what is shown. The fractional spins write text into their edits, so their changes also wait for
// a store.
constexpr const char* kWaveFilter = "Wave Files (*.wav) | *.wav||";

void CopyPath(char (&to)[kMaxPathChars + 1], const CString& from)
{
    // strncpy writes no terminator when the source has kMaxPathChars characters or more, so the
    // last element is set separately. A longer path is cut without notice.
    std::strncpy(to, from.c_str(), kMaxPathChars);
    to[kMaxPathChars] = '\0';
}

// The frequency shift block: shown as its non-zero entries; stored only when the whole text reads
// and checks, so that a refused text leaves the block as it was.
void DDX_FreqShifts(CDataExchange* pDX, int nIDC, int16_t block[kShiftBlockWords], int windowWidth)
{
    CWnd* edit = pDX->PrepareEditCtrl(nIDC);
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->SetWindowText(FormatFreqShifts(block));
        return;
    }
    // The text is read into a local block because the reader may have filled part of it before it
    // refuses.
    int16_t read[kShiftBlockWords];
    std::optional<std::string> refusal = ReadFreqShifts(edit->GetWindowText(), read);
    // The check against the window width runs only on a block that was read completely; after a
    // reading error that first refusal is the one shown.
    if (!refusal) refusal = CheckFreqShifts(read, windowWidth);
    if (refusal) {
        AfxMessageBox(*refusal, MB_ICONEXCLAMATION);
        // Fail has to leave this function, as MFC's does by throwing: no return follows, and the
        // copy below would otherwise store the refused block.
        pDX->Fail();
    }
    std::copy(std::begin(read), std::end(read), block);
}

// The width field is read-only: the width is the view's, set in the position bar, and the message
// says so rather than asking for an entry the field does not take.
void DDV_RunWindowWidth(CDataExchange* pDX, int width)
{
    // Filling the controls never complains, so the dialog can open with a width that no run
    // accepts; the message waits for a store. Both bounds are themselves allowed.
    if (!pDX->m_bSaveAndValidate || (width >= kRunWindowWidths.low && width <= kRunWindowWidths.high)) return;
    AfxMessageBox(FormatString(kMsgRunWindowWidth, width, int(kRunWindowWidths.low), int(kRunWindowWidths.high)),
                  MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Registers template 141 the first time a dialog is made, wherever the program keeps its own.
void RegisterTemplate()
{
    if (!AfxFindDialog(IDD_DENOISE_SETTINGS)) AfxRegisterResources(DenoiseDialogResources());
}

}  // namespace

// "Done" has no entry here: its id is IDCANCEL, which the dialog base routes to the virtual
// OnCancel. The spins arrive through WM_VSCROLL.
BEGIN_MESSAGE_MAP(CDenoiseDlg, CDialog)
    ON_WM_VSCROLL()
    ON_BN_CLICKED(IDC_SELECT_COHERENT, OnSelectCoherent)
    ON_BN_CLICKED(IDC_SELECT_NOISE, OnSelectNoise)
    ON_BN_CLICKED(IDC_DENOISE_ALL, OnDenoiseAll)
    ON_BN_CLICKED(IDC_DENOISE_SELECTION, OnDenoiseSelection)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_BN_CLICKED(IDC_DEFAULT1, OnDefault1)
    ON_BN_CLICKED(IDC_DEFAULT2, OnDefault2)
    ON_BN_CLICKED(IDC_REMEMBER_SETTINGS, OnRememberSettings)
    ON_BN_CLICKED(IDC_NOISE_ADAPTIVE, OnNoiseAdaptive)
    ON_BN_CLICKED(IDC_NOISE_FORGET, OnNoiseForget)
END_MESSAGE_MAP()

CDenoiseDlg::CDenoiseDlg(const ViewRunState& view, const CString& inputPath, CWnd* pParent)
    : CDialog(IDD_DENOISE_SETTINGS, pParent), m_strInputPath(inputPath),
      m_dEnergyThreshold(view.m_params.dEnergyThreshold), m_dEntropyRatio(view.m_params.dEntropyRatio),
      m_dEntropy(view.m_params.dEntropy), m_nSelStart(view.m_nSelStart), m_nSelLength(view.m_nSelLength),
      m_nWindowWidth(view.m_nWindowWidth), m_nBellReachLog2(view.m_params.nBellReachLog2),
      m_strCoherentPath(view.m_params.szCoherentPath), m_strNoisePath(view.m_params.szNoisePath),
      m_nTimeShift(view.m_params.nTimeShift), m_nFreqShifts{}, m_nWindowLog2(view.m_nWindowLog2),
      m_bCoherentChosen(view.m_params.bCoherentChosen), m_bNoiseChosen(view.m_params.bNoiseChosen),
      m_nNoiseChoice(view.m_params.nNoiseChoice), m_nNoiseStart(view.m_params.nNoiseStart),
      m_nNoiseLength(view.m_params.nNoiseLength), m_pLibrary(qwEntryPoints())
{
    // The base class was given only the template's number, so the template has to be registered
    // before DoModal looks it up.
    RegisterTemplate();
    for (int i = 0; i < kFreqShiftEntries; ++i) m_nFreqShifts[i] = static_cast<int16_t>(view.m_params.nFreqShifts[i]);
}

CDenoiseDlg::~CDenoiseDlg() = default;

// Returns the members as last stored, without reading the controls. A parameter added to the
// dialog has to be copied here and in the constructor, or it is lost on one of the two ways.
DenoiseParams CDenoiseDlg::Params() const
{
    DenoiseParams params;
    CopyPath(params.szCoherentPath, m_strCoherentPath);
    CopyPath(params.szNoisePath, m_strNoisePath);
    params.bCoherentChosen = m_bCoherentChosen;
    params.bNoiseChosen = m_bNoiseChosen;
    params.nBellReachLog2 = m_nBellReachLog2;
    params.dEnergyThreshold = m_dEnergyThreshold;
    params.dEntropy = m_dEntropy;
    params.dEntropyRatio = m_dEntropyRatio;
    params.nTimeShift = m_nTimeShift;
    for (int i = 0; i < kFreqShiftEntries; ++i) params.nFreqShifts[i] = m_nFreqShifts[i];
    params.nNoiseChoice = m_nNoiseChoice;
    params.nNoiseStart = m_nNoiseStart;
    params.nNoiseLength = m_nNoiseLength;
    return params;
}

// Each check follows its own exchange because, as in MFC, a refusal goes to the control exchanged
// last. Separating a pair would send the user to the wrong field.
void CDenoiseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_PATH, m_strInputPath);
    DDV_MaxChars(pDX, m_strInputPath, kMaxPathChars);
    DDX_Text(pDX, IDC_ENERGY_THRESHOLD, m_dEnergyThreshold);
    DDV_MinMaxDouble(pDX, m_dEnergyThreshold, kFractionLow, kFractionHigh);
    DDX_Text(pDX, IDC_ENTROPY_RATIO, m_dEntropyRatio);
    DDV_MinMaxDouble(pDX, m_dEntropyRatio, kFractionLow, kFractionHigh);
    DDX_Text(pDX, IDC_ENTROPY, m_dEntropy);
    DDV_MinMaxDouble(pDX, m_dEntropy, kFractionLow, kFractionHigh);
    DDX_Text(pDX, IDC_SEL_START, m_nSelStart);
    DDV_MinMaxInt(pDX, m_nSelStart, int(kSelectionFrames.low), int(kSelectionFrames.high));
    DDX_Text(pDX, IDC_SEL_LENGTH, m_nSelLength);
    DDV_MinMaxInt(pDX, m_nSelLength, int(kSelectionFrames.low), int(kSelectionFrames.high));
    DDX_Text(pDX, IDC_WINDOW_WIDTH, m_nWindowWidth);
    DDV_RunWindowWidth(pDX, m_nWindowWidth);
    DDX_Text(pDX, IDC_BELL_REACH, m_nBellReachLog2);
    DDV_MinMaxInt(pDX, m_nBellReachLog2, int(kBellReachLog2.low), int(kBellReachLog2.high));
    DDX_Text(pDX, IDC_COHERENT_PATH, m_strCoherentPath);
    DDV_MaxChars(pDX, m_strCoherentPath, kMaxPathChars);
    DDX_Text(pDX, IDC_NOISE_PATH, m_strNoisePath);
    DDV_MaxChars(pDX, m_strNoisePath, kMaxPathChars);
    DDX_Text(pDX, IDC_TIME_SHIFT, m_nTimeShift);
    DDV_MinMaxInt(pDX, m_nTimeShift, int(kTimeShift.low), int(kTimeShift.high));
    const IntegerBounds reach = BellReachLog2ForWindow(m_nWindowLog2);
    // The bell reach is exchanged a second time so that its edit is again the latest control when
    // the bounds for this window are checked; otherwise a refusal would point at the time shift.
    DDX_Text(pDX, IDC_BELL_REACH, m_nBellReachLog2);
    DDV_MinMaxInt(pDX, m_nBellReachLog2, int(reach.low), int(reach.high));
    DDX_FreqShifts(pDX, IDC_FREQ_SHIFTS, m_nFreqShifts, GetWindowWidth());
}

BOOL CDenoiseDlg::OnInitDialog()
{
    // The base call fills the controls from the members, so it comes before the spins are set up.
    CDialog::OnInitDialog();
    auto spin = [this](UINT nID, int lower, int upper, int pos) {
        if (auto* s = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(nID))) {
            // The range goes first, since a native spin limits a new position to the range it has
            // at that moment.
            s->SetRange(lower, upper);
            s->SetPos(pos);
        }
    };
    // Positions of the fractional spins are the values scaled, truncated and taken to 16 bits
    // unsigned (through 64 bits: a double beyond 16 bits has no defined 16-bit conversion).
    auto position = [](double value, double scale) {
        // For example 0.255 at scale 100 gives 25.5 and position 25, while 0.5 at scale 1000000
        // gives 500000, of which 16 bits keep 41248.
        return int(static_cast<uint16_t>(static_cast<int64_t>(value * scale)));
    };
    spin(IDC_BELL_REACH_SPIN, int(kBellReachLog2.low), m_nWindowLog2 + 2, m_nBellReachLog2);
    // Positions 1 to 100 stand for 0.000001 to 0.0001 in OnVScroll; a larger threshold has to be
    // typed.
    spin(IDC_ENERGY_THRESHOLD_SPIN, 1, 100, position(m_dEnergyThreshold, 1000000.0));
    spin(IDC_ENTROPY_SPIN, 0, 100, position(m_dEntropy, 100.0));
    spin(IDC_ENTROPY_RATIO_SPIN, 0, 100, position(m_dEntropyRatio, 100.0));
    // The upper end is 512 for m_nWindowLog2 of 10. The log must be at least 1, as a shift by a
    // negative count is undefined.
    spin(IDC_TIME_SHIFT_SPIN, 0, 1 << (m_nWindowLog2 - 1), m_nTimeShift);
    if (m_nSelLength == 0) GetDlgItem(IDC_DENOISE_SELECTION)->EnableWindow(FALSE);
    ShowNoiseChoice();
    return TRUE;
}

// The noise choice is not part of DoDataExchange, so whatever changes its members has to call this
// to keep the label true.
void CDenoiseDlg::ShowNoiseChoice()
{
    SetDlgItemText(IDC_NOISE_CHOICE, DescribeNoiseChoice(m_nNoiseChoice, m_nNoiseStart, m_nNoiseLength).c_str());
}

void CDenoiseDlg::OnNoiseAdaptive()
{
    // The learnt start and length stay in their members here; only OnNoiseForget clears them.
    m_nNoiseChoice = kNoiseAdaptive;
    ShowNoiseChoice();
}

void CDenoiseDlg::OnNoiseForget()
{
    m_nNoiseChoice = kNoiseEstimated;
    m_nNoiseStart = m_nNoiseLength = 0;
    ShowNoiseChoice();
}

void CDenoiseDlg::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    const int nID = pScrollBar ? pScrollBar->GetDlgCtrlID() : 0;
    const bool fraction = nID == IDC_ENTROPY_SPIN || nID == IDC_ENTROPY_RATIO_SPIN || nID == IDC_ENERGY_THRESHOLD_SPIN;
    // The integer spins write their own edits through UDS_SETBUDDYINT, so the base handling is
    // enough. A null pScrollBar gives id 0 and also ends here.
    if (!fraction) {
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // A spin reports each new position with SB_THUMBPOSITION and then sends SB_ENDSCROLL, which
    // carries nothing to show.
    if (nSBCode != SB_THUMBPOSITION) return;
    // UDM_GETPOS returns the position in the low word and an error flag in the high word, hence
    // the mask. Position 25 becomes "0.25", or "0.000025" for the energy threshold.
    const unsigned position = static_cast<unsigned>(pScrollBar->SendMessage(UDM_GETPOS)) & 0xFFFF;
    char text[32];
    if (nID == IDC_ENERGY_THRESHOLD_SPIN)
        std::snprintf(text, sizeof text, "%1.6f", position * 0.000001);
    else
        std::snprintf(text, sizeof text, "%1.2f", position * 0.01);
    if (auto* buddy = reinterpret_cast<CWnd*>(pScrollBar->SendMessage(UDM_GETBUDDY))) buddy->SetWindowText(text);
}

void CDenoiseDlg::OnCancel()
{
    // Esc and the window's close box act as "Done", and like it not while a run has it disabled.
    if (!GetDlgItem(IDCANCEL)->IsWindowEnabled()) return;
    // Closing does not store: text typed since the last store is dropped, and Params returns the
    // older values.
    CDialog::OnCancel();
}

void CDenoiseDlg::OnSelectCoherent() { SelectOutput(OutputFile::coherent); }
void CDenoiseDlg::OnSelectNoise() { SelectOutput(OutputFile::noise); }

void CDenoiseDlg::SelectOutput(OutputFile which)
{
    const bool coherent = which == OutputFile::coherent;
    CFileDialog dialog(FALSE, "wav", coherent ? "coherent.wav" : "noisy.wav", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kWaveFilter, this);
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    const BOOL otherChosen = coherent ? m_bNoiseChosen : m_bCoherentChosen;
    const CString& other = coherent ? m_strNoisePath : m_strCoherentPath;
    // An output not yet chosen is passed as an empty path, whatever its member holds. A refusal
    // returns before either member changes, so the earlier choice stands.
    if (auto refusal = CheckOutputChoice(which, path, m_strInputPath, otherChosen ? other : CString())) {
        AfxMessageBox(*refusal, MB_ICONEXCLAMATION);
        return;
    }
    (coherent ? m_bCoherentChosen : m_bNoiseChosen) = TRUE;
    (coherent ? m_strCoherentPath : m_strNoisePath) = path;
    // The label must follow the member, because the next store reads the path back from this
    // control and would bring the old one back.
    SetDlgItemText(coherent ? IDC_COHERENT_PATH : IDC_NOISE_PATH, path.c_str());
}

void CDenoiseDlg::ApplyPreset(const DenoisePreset& preset)
{
    m_dEnergyThreshold = preset.dEnergyThreshold;
    m_dEntropy = preset.dEntropy;
    m_dEntropyRatio = preset.dEntropyRatio;
    m_nTimeShift = preset.nTimeShift;
    for (int i = 0; i < kFreqShiftEntries; ++i) m_nFreqShifts[i] = preset.nFreqShifts[i];
    // This refills all exchanged fields, not just the preset's, so unstored typing in the bell
    // reach, for instance, returns to its stored value.
    UpdateData(FALSE);
}

void CDenoiseDlg::OnDefault1() { ApplyPreset(kDefault1); }
void CDenoiseDlg::OnDefault2() { ApplyPreset(kDefault2); }

// The result is not needed: a refused entry has already shown its message, and the dialog stays
// open either way.
void CDenoiseDlg::OnRememberSettings() { UpdateData(TRUE); }
