// The feedback e-mail's subject and body, byte for byte, from a table of information
// dictionaries: every fallback, values of the wrong type, and this build's own dictionary.

#include "platform/mail/BundleInfo.h"
#include "platform/mail/FeedbackMail.h"

#include <QSysInfo>

#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using velora::platform::DeviceInfo;
using velora::platform::feedbackMailBody;
using velora::platform::feedbackMailSubject;
using velora::platform::InfoDictionary;

struct MailCase {
    const char* name;
    InfoDictionary info;
    QString subject;
    QString appNameLine;     // what follows "App Name : "
    QString appVersionLine;  // what follows "App Version : "
};

const DeviceInfo device{QStringLiteral("studio-7"), QStringLiteral("Debian GNU/Linux"),
                        QStringLiteral("12")};

QString expectedBody(const QString& appName, const QString& appVersion) {
    return QStringLiteral(
               "<html><body><p><br><br><br><br>Please tell us precisely what kind of issue you "
               "are facing :<br><br><b>DIAGNOSTICS INFORMATION</b><br>App Name : ") +
           appName +
           QStringLiteral(
               " <br>Device Name : studio-7<br>System Name : Debian GNU/Linux<br>"
               "System Version : 12<br>App Version : ") +
           appVersion +
           QStringLiteral("<br><h5>**** Do Not Edit *****</h5> </p>\n</body>\n</html>");
}

// Names the case in test listings.
void PrintTo(const MailCase& c, std::ostream* out) {
    *out << c.name;
}

class FeedbackMailTest : public ::testing::TestWithParam<MailCase> {};

TEST_P(FeedbackMailTest, SubjectAndBodyAreExact) {
    const MailCase& c = GetParam();
    EXPECT_EQ(feedbackMailSubject(c.info).toStdString(), c.subject.toStdString());
    EXPECT_EQ(feedbackMailBody(c.info, device).toStdString(),
              expectedBody(c.appNameLine, c.appVersionLine).toStdString());
}

const QString name = QStringLiteral("CFBundleDisplayName");
const QString version = QStringLiteral("CFBundleShortVersionString");
const QString build = QStringLiteral("CFBundleVersion");

INSTANTIATE_TEST_SUITE_P(
    InfoDictionaries, FeedbackMailTest,
    ::testing::Values(
        MailCase{"complete",
                 {{name, QStringLiteral("Velora")}, {version, "1.0.0"}, {build, "42"}},
                 QStringLiteral("Velora 1.0.0 Build 42"),
                 QStringLiteral("Velora"),
                 QStringLiteral("1.0.0")},
        MailCase{"noDisplayName",
                 {{version, "1.0.0"}, {build, "42"}},
                 QStringLiteral("(unknown app name) 1.0.0 Build 42"),
                 QStringLiteral("(unknown app name)"),
                 QStringLiteral("1.0.0")},
        MailCase{"displayNameNotAString",
                 {{name, 7}, {version, "1.0.0"}, {build, "42"}},
                 QStringLiteral("(unknown app name) 1.0.0 Build 42"),
                 QStringLiteral("(unknown app name)"),
                 QStringLiteral("1.0.0")},
        MailCase{"emptyDisplayNameIsAString",
                 {{name, QString()}, {version, "1.0.0"}, {build, "42"}},
                 QStringLiteral(" 1.0.0 Build 42"),
                 QString(),
                 QStringLiteral("1.0.0")},
        MailCase{"noShortVersion",
                 {{name, QStringLiteral("Velora")}, {build, "42"}},
                 QStringLiteral("Velora (unknown app version) Build 42"),
                 QStringLiteral("Velora"),
                 QStringLiteral("(unknown app version)")},
        MailCase{"buildNumberNotAString",
                 {{name, QStringLiteral("Velora")}, {version, "1.0.0"}, {build, 42}},
                 QStringLiteral("Velora 1.0.0 Build (unknown build number)"),
                 QStringLiteral("Velora"),
                 QStringLiteral("1.0.0")},
        MailCase{"empty",
                 {},
                 QStringLiteral("(unknown app name) (unknown app version) Build (unknown build "
                                "number)"),
                 QStringLiteral("(unknown app name)"),
                 QStringLiteral("(unknown app version)")},
        MailCase{"htmlInTheName",
                 {{name, QStringLiteral("A&B <Pro>")}, {version, "2.1"}, {build, "7"}},
                 QStringLiteral("A&B <Pro> 2.1 Build 7"),
                 QStringLiteral("A&B <Pro>"),
                 QStringLiteral("2.1")}),
    [](const ::testing::TestParamInfo<MailCase>& param) { return std::string(param.param.name); });

TEST(BundleInfoTest, VeloraDescribesItselfAndThisMachine) {
    const InfoDictionary info = velora::platform::mainBundleInfoDictionary();
    const QString subject = feedbackMailSubject(info);
    EXPECT_TRUE(subject.startsWith(QStringLiteral("Velora 1."))) << subject.toStdString();
    EXPECT_FALSE(subject.contains(QStringLiteral("unknown"))) << subject.toStdString();

    const DeviceInfo here = DeviceInfo::current();
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(here.name.toStdString(), host);
    EXPECT_TRUE(here.systemName.toLower().contains(QSysInfo::productType()))
        << here.systemName.toStdString();
    EXPECT_EQ(here.systemVersion, QSysInfo::productVersion());
}

}  // namespace
