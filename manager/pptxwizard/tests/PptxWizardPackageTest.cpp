// The wizard driven to a real package through the PPTX writer library: two pictures with titles
// (one typed), the package saved under a name typed without its extension, converted by LibreOffice
// with one page per slide and read back by the PPTX source filter's reader.
#include "CDlgCreateNewPPTX.h"
#include "EditorFiles.h"
#include "LibreOffice.h"
#include "ModalDialogs.h"
#include "PptxDocument.h"
#include "PresentationCalls.h"
#include "Prompt.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

// Joins the runs of a paragraph into one text and converts it from UTF-16 to UTF-8 through
// QString.
std::string Joined(const TextParagraph& p)
{
    std::u16string s;
    for (const TextRun& r : p.runs)
        s += r.text;
    return QString::fromStdU16String(s).toStdString();
}

TEST(PptxWizardPackage, PicturesWithTitlesBecomeAPackageThatPlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    std::deque<std::string> pictures;
    // Two 320x240 pictures, each filled with a single colour.
    for (const auto& [name, colour] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(folder + "/" + name)));
        pictures.push_back(folder + "/" + name);
    }
    // Each add takes the next picture in order; the test adds exactly two.
    editorfiles::SetChooser([&](QWidget*, const std::string&) {
        std::string f = pictures.front();
        pictures.pop_front();
        return f;
    });
    // The name has no extension; PackagePath turns it into "Shop window.pptx".
    CDlgCreateNewPPTX::SetSaveChooser([&](QWidget*) { return folder + "/Shop window"; });

    PelodexLibrary library;
    ScriptedPrompt prompt;
    {
        CDlgCreateNewPPTX wizard(library, prompt);
        wizard.show();
        auto child = [&](const char* id) { return modal::Child<QWidget>(wizard.ActivePage(), id); };
        auto click = [&](const char* id) {
            // The active page's button, else the sheet's.
            auto* b = modal::Child<QAbstractButton>(wizard.ActivePage(), id);
            if (!b)
                b = modal::Child<QAbstractButton>(&wizard, id);
            // The ASSERT ends only the lambda; the test goes on.
            ASSERT_NE(b, nullptr) << id;
            b->click();
        };
        click("1171");
        click("12324");
        click("1005");
        click("1005");
        click("12324");
        auto* list = static_cast<QTreeWidget*>(child("1069"));
        list->setCurrentItem(list->topLevelItem(1));
        auto* title = static_cast<QLineEdit*>(child("1043"));
        title->selectAll();
        QTest::keyClicks(title, "Blue Monday");
        click("12324");
        // The list is looked up again because the active page has changed.
        list = static_cast<QTreeWidget*>(child("1069"));
        list->setCurrentItem(list->topLevelItem(0));
        auto* delay = static_cast<QLineEdit*>(child("1028"));
        delay->selectAll();
        // The first slide's delay becomes 4 seconds; the second keeps the default of 10.
        QTest::keyClicks(delay, "4");
        modal::Grab(&wizard, "pptxwizard-delays");
        click("12325");
        // Finish raised no question through the prompt.
        EXPECT_TRUE(prompt.AskedList().empty());
    }
    editorfiles::SetChooser({});
    CDlgCreateNewPPTX::SetSaveChooser({});

    const std::string package = folder + "/Shop window.pptx";
    ASSERT_TRUE(std::filesystem::exists(package));

    SlideList slides;
    PptxDocument().Load(QString::fromStdString(package).toStdU16String(), slides);
    ASSERT_EQ(slides.Count(), 2u);
    // Advance times are in milliseconds: 4 s gives 4000 and the default 10 s gives 10000.
    const int advance[2] = {4000, 10000};
    const char* titles[2] = {"Title:1", "Blue Monday"};
    for (size_t i = 0; i < 2; ++i) {
        const Slide* s = slides.SlideAt(i);
        EXPECT_EQ(s->advanceTime, advance[i]);
        bool picture = false;
        std::string firstLine;
        for (const auto& o : s->objects) {
            if (o->type == CSldObject::Picture)
                picture = !static_cast<const CSldImage&>(*o).data.empty();
            if (o->type == CSldObject::Text && !static_cast<const CSldText&>(*o).paragraphs.empty())
                firstLine = Joined(static_cast<const CSldText&>(*o).paragraphs.front());
        }
        EXPECT_TRUE(picture) << i;
        EXPECT_EQ(firstLine, titles[i]);
    }

    // Without soffice the checks above still count; only the PDF conversion is skipped.
    if (!libreoffice::Available())
        GTEST_SKIP() << "soffice is not installed";
    const std::string pdf = libreoffice::ConvertToPdf(folder, package);
    ASSERT_FALSE(pdf.empty());
    // The PDF has one page per slide.
    EXPECT_EQ(libreoffice::PdfPageCount(pdf), 2);
}

} // namespace
