// Export, Export As and Export Copy As write the format chosen in the Export
// Format submenu at the frame rate of Export Options; the choices are kept in
// the settings and shown as check marks in every document's menu.

#include "KoAppFixture.h"

#include "KoModelFixtures.h"

#include "appkit/KoAmountDialog.h"
#include "document/KoExportSettings.h"
#include "formats/KoImport.h"

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace {

// Each test starts and ends with the text frame format and a frame rate of 0. Both are kept in the
// application's settings (the format under "export-format", as checked below), so without this
// reset they would carry over from one test to the next.
class KoExportCommandsTest : public KoAppTest {
protected:
    void SetUp() override
    {
        KoAppTest::SetUp();
        KoSetExportFormatSetting(KoExportFormat::kTextFrame);
        KoSetExportFrameRateSetting(0);
    }
    void TearDown() override
    {
        KoSetExportFormatSetting(KoExportFormat::kTextFrame);
        KoSetExportFrameRateSetting(0);
        KoAppTest::TearDown();
    }

    // Two partials of 4 values per point: 100 points from 0 s and 50 points from 0.5 s, 0.01 s
    // apart, starting at 220 and 660 Hz. The set takes the raw pointers given by release(),
    // UpdateTimeSet runs after the last append, and the document is marked dirty as if edited.
    KoDocument* DocumentWithPartials()
    {
        KoDocument* document = NewDocument();
        auto partials = std::make_unique<Ko_ParSet>(4, true);
        partials->AppendElem(MakeRamp(100, 0.0f, 0.01f, 220, 4).release());
        partials->AppendElem(MakeRamp(50, 0.5f, 0.01f, 660, 4).release());
        partials->UpdateTimeSet();
        document->SetPartials(partials, true);
        document->SetDirty(true);
        return document;
    }

    // The command must be in the document's menu bar, since FindItem's result is used without a
    // check.
    static bool Checked(KoDocument* document, int command)
    {
        return document->GetMenuBar()->FindItem(command)->IsChecked();
    }

    // A failed import is only recorded, so the returned format is still read afterwards; partials
    // gets 0 when the result holds no set.
    static KoImportFormat ImportedFormat(const std::string& path, int* partials = nullptr)
    {
        KoImportResult result;
        EXPECT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported) << path;
        if (partials)
            *partials = result.set ? result.set->PartialCount() : 0;
        return result.format;
    }
};

TEST_F(KoExportCommandsTest, ChoosingATSThenExportWritesAnATSFileUnderTheProposedName)
{
    KoDocument* document = DocumentWithPartials();
    KoDocument* other = NewDocument();
    // Choosing a format from one document's menu changes the shared setting and the check marks of
    // every open document, other included: ATS is checked, SDIF and OM text are not.
    ASSERT_TRUE(Command(document, kCmdExportFormatATS));
    EXPECT_EQ(KoExportFormatSetting(), KoExportFormat::kATS);
    for (KoDocument* d : {document, other}) {
        EXPECT_TRUE(Checked(d, kCmdExportFormatATS));
        EXPECT_FALSE(Checked(d, kCmdExportFormatSDIF));
        EXPECT_FALSE(Checked(d, kCmdExportFormatOMText));
    }
    // The choice is kept for the next run.
    wxString kept;
    ASSERT_TRUE(wxConfigBase::Get()->Read("export-format", &kept));
    EXPECT_EQ(kept, "ats");

    // An empty answer cancels the file dialog, so nothing is written and no export path is set,
    // but mRequests still records the proposal: the title plus ".ats", filtered to "*.ats".
    Answer("");  // only to see the proposal
    ASSERT_TRUE(Command(document, kCmdExport));
    ASSERT_EQ(mRequests.size(), 1u);
    const wxString proposed = mRequests[0].fileName;
    EXPECT_EQ(proposed, document->GetTitle() + ".ats");
    EXPECT_EQ(mRequests[0].wildcard, "*.ats");

    const std::string path = mTemp.File(proposed.utf8_string());
    Answer(path);
    // Export asks again because the cancel left no export path; this time the file is written,
    // reads back as ATS with both partials and becomes the export path.
    ASSERT_TRUE(Command(document, kCmdExport));
    int partials = 0;
    EXPECT_EQ(ImportedFormat(path, &partials), KoImportFormat::kATS);
    EXPECT_EQ(partials, 2);
    EXPECT_EQ(document->mExportPath, path);

    // Choosing the checked format again goes back to the text frame format,
    // and Export then asks again, proposing the text name.
    ASSERT_TRUE(Command(other, kCmdExportFormatATS));
    // Sent from other's menu, the toggle still clears document's check mark, because the setting
    // is shared.
    EXPECT_EQ(KoExportFormatSetting(), KoExportFormat::kTextFrame);
    EXPECT_FALSE(Checked(document, kCmdExportFormatATS));
    Answer("");
    ASSERT_TRUE(Command(document, kCmdExport));
    // Three requests: the cancelled one, the one that wrote, and this one. With the format back to
    // text, Export does not reuse the ".ats" export path but asks, proposing the same stem with
    // ".txt".
    ASSERT_EQ(mRequests.size(), 3u);
    EXPECT_EQ(mRequests[2].fileName, proposed.BeforeLast('.') + ".txt");
}

TEST_F(KoExportCommandsTest, EachFormatWritesWhatItsReaderReads)
{
    KoDocument* document = DocumentWithPartials();
    const struct {
        int command;
        const char* file;
        KoImportFormat format;
    } cases[] = {
        {kCmdExportFormatSDIF, "a.sdif", KoImportFormat::kSDIF},
        {kCmdExportFormatOMText, "a.om.txt", KoImportFormat::kOMText},
        {kCmdExportFormatATS, "a.ats", KoImportFormat::kATS},
    };
    for (const auto& c : cases) {
        // Resetting before each case makes every command select its format from the default, so no
        // case depends on the previous case's choice.
        KoSetExportFormatSetting(KoExportFormat::kTextFrame);
        ASSERT_TRUE(Command(document, c.command));
        Answer(mTemp.File(c.file));
        ASSERT_TRUE(Command(document, kCmdExportAs));
        // Each file must come back through the importer as the format its command chose.
        EXPECT_EQ(ImportedFormat(mTemp.File(c.file)), c.format) << c.file;
    }
}

// Export Copy As proposes the export file's name with " copy" before the extension ("first.txt"
// gives "first copy.txt") and writes there, but leaves the export path and the unsaved state
// unchanged.
TEST_F(KoExportCommandsTest, ExportCopyAsKeepsTheExportPath)
{
    KoDocument* document = DocumentWithPartials();
    const std::string first = mTemp.File("first.txt");
    Answer(first);
    ASSERT_TRUE(Command(document, kCmdExportAs));
    ASSERT_EQ(document->mExportPath, first);

    const std::string copy = mTemp.File("copy.txt");
    Answer(copy);
    ASSERT_TRUE(Command(document, kCmdExportCopyAs));
    EXPECT_EQ(mRequests.back().fileName, "first copy.txt");
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(document->mExportPath, first);
    EXPECT_TRUE(document->IsDirty());
}

TEST_F(KoExportCommandsTest, ExportOptionsSetsTheFrameRateOfTheFrameFormats)
{
    KoDocument* document = DocumentWithPartials();
    wxString shown;
    wxTEST_DIALOG(Command(document, kCmdExportOptions),
                  KoExpectDialog<KoAmountDialog>(kButtonOK, [&](KoAmountDialog* dialog) {
                      // TransferDataToWindow fills mValueText from the current frame rate, read
                      // into shown before the new text is typed; TransferDataFromWindow then takes
                      // the new text and kButtonOK closes the dialog.
                      dialog->TransferDataToWindow();
                      shown = dialog->mValueText->GetValue();
                      dialog->mValueText->ChangeValue("25");
                      dialog->TransferDataFromWindow();
                  }));
    EXPECT_EQ(shown, "100");  // no analysis hop known: 100 frames per second
    EXPECT_DOUBLE_EQ(KoExportFrameRateSetting(), 25.0);

    // A number outside (0, 10000] changes nothing.
    wxTEST_DIALOG(Command(document, kCmdExportOptions),
                  KoExpectDialog<KoAmountDialog>(kButtonOK, [&](KoAmountDialog* dialog) {
                      dialog->TransferDataToWindow();
                      shown = dialog->mValueText->GetValue();
                      dialog->mValueText->ChangeValue("0");
                      dialog->TransferDataFromWindow();
                  }));
    // The second pass opens showing the 25 stored by the first.
    EXPECT_EQ(shown, "25");
    EXPECT_DOUBLE_EQ(KoExportFrameRateSetting(), 25.0);

    // SDIF 1TRC at 25 frames per second: one frame every 40 ms.
    ASSERT_TRUE(Command(document, kCmdExportFormatSDIF));
    const std::string path = mTemp.File("rate.sdif");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdExportAs));
    KoImportResult result;
    ASSERT_EQ(KoImportPartialFile(path, result), KoImportStatus::kImported);
    // Partial 0 has 100 points 0.01 s apart in the document; written at 25 frames per second it
    // reads back with points 1/25 = 0.04 s apart, checked between its second and third points
    // within 1e-5.
    const Ko_Par* first = result.set->Partial(0);
    ASSERT_GE(first->PointCount(), 3);
    EXPECT_NEAR(first->Time(2) - first->Time(1), 0.04, 1e-5);
}

}
