// A strict reader for the SVG pictures this program writes (the set plot,
// the piano roll): elements with quoted attributes, text in leaf elements,
// the five entities. Fails on anything else, or on tags that do not nest.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace xml_test {

// ParseXml walks the document tag by tag and appends one Element per opening or self-closing tag,
// in document order. The result is flat: nesting is checked with a stack of open elements but not
// recorded. On failure it returns false with a reason in error, and the elements read so far stay
// in the vector.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
};

inline bool ParseXml(const std::string& doc, std::vector<Element>& elements, std::string& error) {
  // Appends to out and fails on an unknown name or a missing semicolon. In "a&lt;b" the name
  // between & and ; is "lt", so out gains "a<b".
  auto unescape = [&](const std::string& text, std::string& out) {
    static const std::map<std::string, char> kEntities = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') {
        out += text[i];
        continue;
      }
      const size_t semicolon = text.find(';', i);
      auto it = semicolon == std::string::npos ? kEntities.end() : kEntities.find(text.substr(i + 1, semicolon - i - 1));
      if (it == kEntities.end()) return false;
      out += it->second;
      i = semicolon;
    }
    return true;
  };
  // Indexes rather than pointers, because push_back on elements may move them.
  std::vector<size_t> open;
  size_t i = doc.compare(0, 5, "<?xml") == 0 ? doc.find("?>") + 2 : 0;
  while (i < doc.size()) {
    const size_t lt = doc.find('<', i);
    const std::string between = doc.substr(i, lt == std::string::npos ? std::string::npos : lt - i);
    if (between.find('>') != std::string::npos) return (error = "a stray >"), false;
    if (!open.empty()) {
      if (!unescape(between, elements[open.back()].text)) return (error = "a bad entity"), false;
    } else if (between.find_first_not_of(" \n") != std::string::npos) {
      return (error = "text outside the root"), false;
    }
    if (lt == std::string::npos) break;
    // The first > ends the tag even inside quotes, so attribute values must spell it &gt;.
    const size_t gt = doc.find('>', lt);
    if (gt == std::string::npos) return (error = "an unclosed tag"), false;
    std::string tag = doc.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    if (tag[0] == '/') {
      if (open.empty() || elements[open.back()].name != tag.substr(1)) return (error = "</" + tag + " does not close"), false;
      open.pop_back();
      continue;
    }
    const bool empty = !tag.empty() && tag.back() == '/';
    if (empty) tag.pop_back();
    Element element;
    size_t k = tag.find_first_of(" \n");
    element.name = tag.substr(0, k);
    // For rect x="1", k moves from the space at 4 to x at 5, equals is 6 and close is 9, giving
    // the value "1"; k then restarts at 10.
    while (k != std::string::npos && (k = tag.find_first_not_of(" \n", k)) != std::string::npos) {
      const size_t equals = tag.find("=\"", k);
      const size_t close = equals == std::string::npos ? equals : tag.find('"', equals + 2);
      if (close == std::string::npos) return (error = "a bad attribute in <" + tag + ">"), false;
      std::string value;
      if (!unescape(tag.substr(equals + 2, close - equals - 2), value)) return (error = "a bad entity"), false;
      // emplace leaves an existing key alone and reports false, which exposes the duplicate.
      if (!element.attributes.emplace(tag.substr(k, equals - k), value).second) return (error = "a repeated attribute"), false;
      k = close + 1;
    }
    elements.push_back(element);
    if (!empty) open.push_back(elements.size() - 1);
  }
  if (!open.empty()) return (error = "<" + elements[open.back()].name + "> is not closed"), false;
  return true;
}

}  // namespace xml_test
