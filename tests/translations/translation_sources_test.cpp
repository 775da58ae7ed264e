// The Russian translations against the programs' texts. lupdate, run over
// the sources as tools/update-translations.sh runs it (into a copy), must
// find every text translated; and each translation must keep what the
// program relies on: the same "%1".."%9" and "%n" arguments, one access key
// where the text has one, the line ends and outer blanks of printed texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace {

struct TMessage {
  QString context;
  QString source;
  bool numerus = false;
  bool unfinished = false;
  QStringList translations;  // one, or one per plural form
};

std::vector<TMessage> ReadTs(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  std::vector<TMessage> messages;
  QXmlStreamReader xml(&file);
  QString context;
  TMessage message;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const auto name = xml.name();
    if (name == u"name") {
      context = xml.readElementText();
    } else if (name == u"message") {
      message = TMessage{
          context, {}, xml.attributes().value(QStringLiteral("numerus")) == u"yes", false, {}};
    } else if (name == u"source") {
      message.source = xml.readElementText();
    } else if (name == u"translation") {
      const auto type = xml.attributes().value(QStringLiteral("type"));
      message.unfinished = type == u"unfinished";
      if (type == u"vanished" || type == u"obsolete") continue;
      if (message.numerus) {
        while (xml.readNextStartElement()) message.translations.append(xml.readElementText());
      } else {
        message.translations.append(xml.readElementText());
      }
      messages.push_back(message);
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return messages;
}

std::string Describe(const TMessage& message) {
  return (message.context + QStringLiteral(": \"") + message.source + u'"').toStdString();
}

// The "%1".."%9" and "%n" a text holds, sorted, each once.
QStringList Arguments(const QString& text) {
  static const QRegularExpression argument(QStringLiteral("%(?:L?[1-9]|L?n)"));
  QStringList found;
  for (const QRegularExpressionMatch& match : argument.globalMatch(text)) {
    QString a = match.captured();
    a.remove(u'L');
    if (!found.contains(a)) found.append(a);
  }
  found.sort();
  return found;
}

// The access keys of a text: "&" before a character other than "&" and a
// blank ("&&" is an ampersand).
int AccessKeys(const QString& text) {
  int keys = 0;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
    } else if (!text[i + 1].isSpace()) {
      ++keys;
    }
  }
  return keys;
}

struct TProgram {
  const char* name;
};

class TranslationSources : public ::testing::TestWithParam<TProgram> {
 protected:
  QString Folder() const {
    return QStringLiteral(WAYBOOK_SOURCE_DIR "/") + QString::fromUtf8(GetParam().name);
  }
  QString TsFile() const {
    return Folder() + QStringLiteral("/translations/") + QString::fromUtf8(GetParam().name) +
           QStringLiteral("_ru.ts");
  }
};

TEST_P(TranslationSources, EveryTextOfTheSourcesIsTranslated) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("check_ru.ts"));
  ASSERT_TRUE(QFile::copy(TsFile(), copy));
  QProcess lupdate;
  lupdate.start(
      QStringLiteral(LUPDATE_EXE),
      {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
       QStringLiteral("none"), QStringLiteral("-extensions"), QStringLiteral("cpp,h"), Folder(),
       QStringLiteral("-ts"), copy});
  ASSERT_TRUE(lupdate.waitForFinished(240000));
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

  const std::vector<TMessage> messages = ReadTs(copy);
  EXPECT_GT(messages.size(), 10U);
  std::string untranslated;
  for (const TMessage& message : messages) {
    if (message.unfinished) untranslated += "\n  " + Describe(message);
  }
  EXPECT_TRUE(untranslated.empty())
      << "texts without a translation (tools/update-translations.sh, then translate them in "
      << TsFile().toStdString() << "):" << untranslated;
}

TEST_P(TranslationSources, TranslationsKeepArgumentsKeysAndLineEnds) {
  for (const TMessage& message : ReadTs(TsFile())) {
    if (message.unfinished) continue;
    SCOPED_TRACE(Describe(message));
    // Russian has three plural forms.
    if (message.numerus) {
      EXPECT_EQ(message.translations.size(), 3);
    }
    const QString& source = message.source;
    for (const QString& translation : message.translations) {
      SCOPED_TRACE(translation.toStdString());
      EXPECT_FALSE(translation.isEmpty());
      // A plural form may leave out the count ("одна метка"), nothing else.
      QStringList expected = Arguments(source);
      QStringList found = Arguments(translation);
      if (message.numerus) {
        expected.removeAll(QStringLiteral("%n"));
        found.removeAll(QStringLiteral("%n"));
      }
      EXPECT_EQ(found, expected);
      EXPECT_EQ(AccessKeys(translation), AccessKeys(source) > 0 ? 1 : 0);
      EXPECT_EQ(translation.endsWith(u'\n'), source.endsWith(u'\n'));
      EXPECT_EQ(translation.startsWith(u' '), source.startsWith(u' '));
      EXPECT_EQ(translation.endsWith(u' '), source.endsWith(u' '));
      EXPECT_EQ(translation.endsWith(u'…'), source.endsWith(u'…'));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, TranslationSources,
                         ::testing::Values(TProgram{"waybook"}, TProgram{"glyphsmith"}),
                         [](const ::testing::TestParamInfo<TProgram>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
