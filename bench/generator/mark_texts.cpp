/*
 * Makes the Russian names and descriptions of generated marks and categories from built-in word
 * lists. The constructor converts the lists to Windows-1251 once, and the methods then only join
 * those bytes. The varied texts take their choices from the caller's RandomSource, so the same
 * seed and the same order of calls repeat them, while category names depend on the index alone.
 * Adding, removing or reordering a draw or a list entry can change the generated projects,
 * including the stored sample.
 */
#include "mark_texts.h"

#include <initializer_list>
#include <string_view>

#include "database/datapacket/cp1251.h"

namespace waybook::generator {
namespace {

// Each character becomes a single byte, so the length of a text built from these words is also its
// size in the record.
std::vector<std::string> toCp1251(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (std::string_view w : words) out.push_back(Utf8ToCp1251(w));
  return out;
}

template <typename T>
const T& pick(RandomSource& random, const std::vector<T>& items) {
  return random.Pick(std::span<const T>(items));
}

}  // namespace

// The joining words carry their own spaces, so the parts of a name are concatenated directly. Some
// entries hold quotes, angle brackets, ampersands, backslashes or a tab, which the XML writer has
// to escape.
MarkTexts::MarkTexts()
    : categories_(toCp1251({"Родники", "Стоянки", "Перевалы", "Броды", "Пещеры", "Озёра", "Вершины",
                            "Мосты", "Кафе и столовые", "Заправки", "Маршруты 2023", "Водопады",
                            "gps-точки", "Ёлки", "Болота", "Избы и приюты"})),
      pointNouns_(toCp1251({"Родник", "Стоянка", "Перевал", "Брод", "Пещера", "Вершина", "Мост",
                            "Изба", "Кордон", "Водопад", "Переправа", "Приют", "Источник",
                            "Часовня", "Смотровая площадка", "Ёмкость с водой"})),
      lineNouns_(toCp1251({"Тропа", "Маршрут", "Дорога", "Лыжня", "Зимник", "Сплав", "Просека"})),
      areaNouns_(toCp1251({"Болото", "Лес", "Поле", "Заказник", "Луг", "Урочище", "Гарь"})),
      places_(toCp1251({"Сосновки", "Берёзовки", "Ключей", "Липовки", "Каменки", "Ольховки",
                        "Дубравы", "Заречья", "Горок", "Полян", "Ельни", "Шуйги"})),
      oddNames_(toCp1251({"Кафе \"Ёлочка\"", "Мост <старый>", "Тропа & брод", "Дом Д'Арси",
                          "Склад\\база", "Бар \"Синий & Красный\"", "Лагерь «Орлёнок»", "Родник ",
                          "GPS-точка", "Высота > 1000 м"})),
      sentences_(toCp1251(
          {"Вода чистая, можно пить.", "Подъезд на машине до шлагбаума.",
           "Координаты уточнены в 2019 г.", "Осторожно: крутой спуск!",
           "Связь есть (МТС), но слабая.", "Высота ~1200 м.", "Мост разобран; брод по колено.",
           "Есть кострище и навес.", "Табличка: \"Частная территория\".",
           "Азимут < 30° от тропы, подъём > 300 м.", "Ключ & родник — рядом.",
           "Трек: C:\\Карты\\трек.gpx", "It's fine – д'Арси был тут.", "Время:\t2 ч. 15 мин.",
           "Летом сухо, весной — топко.", "Отмечено по снимку «Ресурс»."})),
      near_(Utf8ToCp1251(" у ")),
      from_(Utf8ToCp1251(" от ")),
      to_(Utf8ToCp1251(" до ")),
      numberSign_(Utf8ToCp1251(" №")) {}

std::string MarkTexts::CategoryName(int index) const {
  const auto n = static_cast<int>(categories_.size());
  std::string name = categories_[static_cast<std::size_t>(index % n)];
  // Past the end of the list the names repeat with a round number, which keeps them distinct: with
  // 16 names, index 2 gives "Перевалы" and index 18 gives "Перевалы 2" (18 / 16 + 1).
  if (index >= n) name += ' ' + std::to_string(index / n + 1);
  return name;
}

std::string MarkTexts::MarkName(RandomSource& random, MarkShapeKind shape) const {
  if (random.Chance(0.03)) {
    std::string name = pick(random, oddNames_);
    // The entry that ends in a space is kept as it is, so a name with a trailing space reaches the
    // tables. back() relies on no entry being empty.
    if (name.back() != ' ') name += ' ' + std::to_string(random.Between(1, 99));
    return name;
  }
  std::string name;
  switch (shape) {
    case MarkShapeKind::Point:
    // A mark without points is named like a point, so its name does not reveal the missing
    // geometry.
    case MarkShapeKind::None:
      name = pick(random, pointNouns_) + near_ + pick(random, places_);
      break;
    case MarkShapeKind::Polyline:
      name = pick(random, lineNouns_) + from_ + pick(random, places_) + to_ + pick(random, places_);
      break;
    case MarkShapeKind::Polygon:
      name = pick(random, areaNouns_) + near_ + pick(random, places_);
      break;
  }
  if (random.Chance(0.3)) name += numberSign_ + std::to_string(random.Between(1, 40));
  return name;
}

std::string MarkTexts::Description(RandomSource& random) const {
  std::string text;
  const bool longText = random.Chance(0.003);
  // The rare long text has a fixed 40 lines and skips the draw for the line count.
  const auto lines = longText ? 40 : random.Between(1, 3);
  for (std::int64_t line = 0; line < lines; ++line) {
    // The break goes before each line but the first, so a text never ends in one.
    if (line > 0) text += "\r\n";
    const auto sentences = random.Between(1, 2);
    for (std::int64_t s = 0; s < sentences; ++s) {
      if (s > 0) text += ' ';
      text += pick(random, sentences_);
    }
  }
  return text;
}

// Uses no random source, so it is the same for every seed. It gathers in one text each character
// whose escape the generator test looks for: quotes, apostrophe, ampersand, angle brackets,
// backslash, tab and line break.
std::string MarkTexts::ShowcaseDescription() const {
  return Utf8ToCp1251(
      "Табличка: \"Частная территория\" & шлагбаум.\r\n"
      "Азимут < 30°, подъём > 300 м.\r\n"
      "Трек: C:\\Карты\\трек.gpx\tIt's д'Арси.");
}

}  // namespace waybook::generator
