/*
 * Shows one random praise word on a shared label: it grows in, waits, shrinks out, and the label
 * is hidden again. Awake hides the label, so nothing is seen until the first shot. The two tweens
 * are chained: the shrink is created only when the growth completes.
 */
#include "game/screens/gameover/SuccessWordsElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"

namespace CpiTemplate::Game::Scripts::UI {

void SuccessWordsElement::Awake() {
  if (engine::Text* text = _text.Get()) text->GetGameObject().SetActive(false);
}

void SuccessWordsElement::ShootRandomWord(std::function<void()> onStartAction, std::function<void()> onCompleteAction) {
  engine::Text* text = _text.Get();
  if (text == nullptr) return;
  const int index = engine::World::Current().GetRandom().Range(0, static_cast<int>(_successWords.size()));
  text->SetText(_successWords[static_cast<std::size_t>(index)]);
  engine::Transform& t = text->GetTransform();
  // Set to zero before activation, so the new word never appears at the scale an earlier shot
  // left.
  t.SetLocalScale(glm::vec3(0.0F));
  text->GetGameObject().SetActive(true);
  engine::TransformTweens::DOKill(t);
  engine::Weak<engine::Text> word(text);
  engine::TransformTweens::DOScale(t, glm::vec3(1.0F), 0.5F)
      .SetEase(engine::Ease::OutBack)
      .OnStart([onStartAction = std::move(onStartAction)] {
        if (onStartAction) onStartAction();
      })
      .OnComplete([word, &t, onCompleteAction = std::move(onCompleteAction)] {
        engine::TransformTweens::DOScale(t, glm::vec3(0.0F), 0.5F)
            .SetEase(engine::Ease::InBack)
            .SetDelay(1.0F)
            .OnComplete([word, onCompleteAction] {
              // The callback runs first, so the label is looked up through its weak handle only
              // afterwards, in case it is gone by then.
              if (onCompleteAction) onCompleteAction();
              if (engine::Text* w = word.Get()) w->GetGameObject().SetActive(false);
            });
      });
}

}  // namespace CpiTemplate::Game::Scripts::UI
